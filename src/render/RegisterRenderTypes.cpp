#include "render/RegisterRenderTypes.h"

#include "render/pipeline/RegisterPipelineTypes.h"

void RegisterRenderTypes() {
    RenderPipelineExtensions::RegisterPipelineTypes();
}
