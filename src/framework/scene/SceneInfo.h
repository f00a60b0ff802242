/*
 * Holds a snapshot of one scene's name, main-scene flag and status: the values are set at
 * construction and have no setters, so later changes to the scene do not show in it.
 */
#pragma once

#include "framework/base/Object.h"
#include "framework/scene/SceneStatus.h"

#include <string>
#include <utility>

namespace Framework::Scene {

class SceneInfo : public Object {
public:
    SceneInfo(std::string sceneName, bool isMainScene, SceneStatus status)
        : mSceneName(std::move(sceneName)), mIsMainScene(isMainScene), mStatus(status) {}

    const std::string& SceneName() const noexcept { return mSceneName; }
    bool IsMainScene() const noexcept { return mIsMainScene; }
    SceneStatus Status() const noexcept { return mStatus; }

private:
    std::string mSceneName;
    bool mIsMainScene;
    SceneStatus mStatus;
};

}  // namespace Framework::Scene
