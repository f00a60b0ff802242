#include "render/RegisterRenderTypes.h"

#include "render/gpuskin/GPUSkinningTypes.h"
#include "render/pipeline/RegisterPipelineTypes.h"
#include "render/shadow/RegisterShadowTypes.h"

void RegisterRenderTypes() {
    RenderPipelineExtensions::RegisterPipelineTypes();
    Framework::GPUSkinning::RegisterGPUSkinningTypes();
    RegisterShadowTypes();
}
