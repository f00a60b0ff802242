#pragma once

namespace Framework::Scene {

class ISceneHandle;

class ISceneHelper {
public:
    virtual ~ISceneHelper() = default;

    // Called once a scene has loaded without error.
    virtual void StartScene(ISceneHandle* sceneHandle) = 0;
    virtual void SetActiveScene(ISceneHandle* sceneHandle) = 0;
    virtual void Destroy() = 0;
};

}  // namespace Framework::Scene
