#include "render/RegisterRenderTypes.h"

#include "render/gpuskin/GPUSkinningTypes.h"

namespace Framework {

void RegisterRenderTypes() {
    GPUSkinning::RegisterGPUSkinningTypes();
}

}  // namespace Framework
