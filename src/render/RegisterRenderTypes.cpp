#include "render/RegisterRenderTypes.h"

#include "render/gpuskin/GPUSkinningTypes.h"
#include "render/pipeline/RegisterPipelineTypes.h"

void RegisterRenderTypes() {
    RenderPipelineExtensions::RegisterPipelineTypes();
    Framework::GPUSkinning::RegisterGPUSkinningTypes();
}
