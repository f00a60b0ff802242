#pragma once

#include "engine/loaders/HeldAsset.h"
#include "framework/asset/IAssetManager.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/SceneObject.h"

#include <string>
#include <string_view>

namespace EngineFramework {

// Makes one copy of a skeletal-animation template under its object and plays
// an animation on it; the same template is not loaded twice in a row.
class SkeletonAnimationLoader : public Engine::Behaviour {
public:
    bool AsyncLoad() const noexcept { return mAsynLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsynLoad = value; }
    const std::string& PackageName() const noexcept { return mPackageName; }
    void SetPackageName(std::string_view value) { mPackageName = value; }
    const std::string& AssetName() const noexcept { return mAssetName; }
    // The copy, or none.
    Engine::SceneObject* Instance() const noexcept { return mSceneObject.Get(); }

    void Play(std::string_view animationName, bool loop = true);

    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void LoadTemplate();
    void OnCompleted(Framework::Asset::IAssetHandleBase* handle);
    void PlayOnInstance();
    void DestroyInstance();

    bool mAsynLoad = false;
    bool mAutoLoad = false;
    std::string mPackageName;
    std::string mAssetName;
    std::string mAnimationName;
    bool mLoop = true;
    bool mInited = false;
    HeldAsset<Engine::SceneObject> mHandle;
    Engine::WeakRef<Engine::SceneObject> mSceneObject;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
};

}  // namespace EngineFramework
