#pragma once

namespace Framework::UI {

// Supplied by the script modules through the interface-singleton registry;
// it counts the pushes and renders the main scene only at zero.
class ISceneCameraController {
public:
    virtual ~ISceneCameraController() = default;

    virtual void PushMainSceneRenderingDisabled() = 0;
    virtual void PopMainSceneRenderingDisabled() = 0;
};

}  // namespace Framework::UI
