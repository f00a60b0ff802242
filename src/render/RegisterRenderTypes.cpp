/*
 * Calls the registration function of each render area in a fixed sequence, from the pipeline and
 * GPU skinning through shadows, scene and terrain to dynamic resolution, so one call covers them;
 * it keeps no state and returns nothing.
 */
#include "render/RegisterRenderTypes.h"

#include "render/dynres/DynamicResolutionTypes.h"
#include "render/gpuskin/GPUSkinningTypes.h"
#include "render/pipeline/RegisterPipelineTypes.h"
#include "render/shadow/RegisterShadowTypes.h"
#include "render/scene/CRScene.h"
#include "render/settings/SettingsTypes.h"
#include "render/techart/TechArtTypes.h"
#include "render/terrain/TerrainTypes.h"

void RegisterRenderTypes() {
    RenderPipelineExtensions::RegisterPipelineTypes();
    Framework::GPUSkinning::RegisterGPUSkinningTypes();
    RegisterShadowTypes();
    Corvel::SceneRenderer::RegisterSceneTypes();
    Corvel::TA::RegisterTechArtTypes();
    Corvel::SceneRenderer::RegisterTerrainTypes();
    Extension::SceneBake::RegisterSettingsTypes();
    RegisterDynamicResolutionTypes();
}
