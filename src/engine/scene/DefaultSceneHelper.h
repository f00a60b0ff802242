#pragma once

#include "framework/base/Object.h"
#include "framework/scene/ISceneHelper.h"

namespace EngineFramework {

// Activates loaded scenes through the engine.
class DefaultSceneHelper final : public Framework::Object, public Framework::Scene::ISceneHelper {
public:
    // A suspended load is made the active scene once it has loaded.
    void StartScene(Framework::Scene::ISceneHandle* sceneHandle) override;
    void SetActiveScene(Framework::Scene::ISceneHandle* sceneHandle) override;
    void Destroy() override {}
};

}  // namespace EngineFramework
