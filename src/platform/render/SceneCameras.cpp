/*
 * Finds the main camera by tag and holds one process-wide shadow projection, which starts as
 * StableFit and goes back to it on Reset.
 */
#include "platform/render/SceneCameras.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/render/CameraData.h"

namespace Engine::Rendering {
namespace {

ShadowProjection gShadowProjection = ShadowProjection::StableFit;

}  // namespace

Camera* SceneCameras::MainCamera() {
    for (Camera* camera : FindComponents<Camera>()) {
        if (!camera->IsActiveAndEnabled()) continue;
        // The tag sits on CameraPipelineData, so an enabled camera without that component is
        // passed over.
        const auto* settings = camera->GetComponent<CameraPipelineData>();
        if (settings && settings->Tag() == "MainCamera") return camera;
    }
    return nullptr;
}

ShadowProjection SceneCameras::GetShadowProjection() { return gShadowProjection; }
void SceneCameras::SetShadowProjection(ShadowProjection projection) { gShadowProjection = projection; }
void SceneCameras::Reset() { gShadowProjection = ShadowProjection::StableFit; }

}  // namespace Engine::Rendering
