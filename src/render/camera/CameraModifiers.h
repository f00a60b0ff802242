#pragma once

#include "platform/engine/math/Plane.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/EngineObject.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine::Rendering {
struct RenderPipelineAsset;
}

namespace Corvel::Render {

// Fits the camera's near and far planes to a ceiling and a ground plane, so
// depth precision goes where the scene is.
class CameraClipPlaneModifier : public Engine::Behaviour {
public:
    // Builds both planes (normal up) from minY and maxY. Until it is called
    // the planes are empty and the fit changes nothing.
    void ReCreatePlane();

    float minY = 0;
    float maxY = 30;
    Engine::WeakRef<Engine::Camera> _camera;
    Engine::Plane _groundPlane;
    Engine::Plane _ceilingPlane;

protected:
    void Update() override;
};

// Fits the pipeline's shadow distance to where the view's far top corner
// meets the ground; gives the old distance back when disabled.
class ShadowDistanceModifier : public Engine::Behaviour {
public:
    void ReCreatePlane();

    float minY = -5;
    float sensitivity = 5;
    float maxCameraDistance = 420;
    Engine::WeakRef<Engine::Camera> _camera;
    Engine::Plane _groundPlane;
    std::optional<float> _originShadowDistance;

protected:
    // After every update, so that it wins over the scene controller's write.
    void LateUpdate() override;
    void OnDisable() override;
};

}  // namespace Corvel::Render

// Forces a fixed shadow distance while the named timeline pipeline asset is
// in use.
class TimelineShadowDistanceModifier : public Engine::Behaviour {
public:
    float shadowDistance = 100;
    std::string timelineName = "Render_Pipeline_Asset_Timeline";
    float _oriDistance = 0;
    std::shared_ptr<Engine::Rendering::RenderPipelineAsset> _asset;

protected:
    void LateUpdate() override;
    void OnDisable() override;
};
