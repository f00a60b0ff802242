/*
 * Plays a named animation on a copy of a template, loading the template when the held handle is
 * not for it. Play stores the name and loop flag, then either plays at once on the copy or starts
 * a load whose completion makes the copy and plays. Because the animation is read from those
 * fields when it starts, the last Play before the load ends decides what is shown.
 */
#include "engine/loaders/SkeletonAnimationLoader.h"

#include "framework/log/Log.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/ui/graphics/SkeletonGraphic.h"

namespace EngineFramework {

void SkeletonAnimationLoader::Register() {
    Framework::RegisterType<SkeletonAnimationLoader, Engine::Behaviour>("EngineFramework.SkeletonAnimationLoader")
        .AddField(Engine::Field<&SkeletonAnimationLoader::mAsynLoad>("mAsynLoad"))
        .AddField(Engine::Field<&SkeletonAnimationLoader::mAutoLoad>("mAutoLoad"))
        .AddField(Engine::Field<&SkeletonAnimationLoader::mPackageName>("mPackageName"))
        .AddField(Engine::Field<&SkeletonAnimationLoader::mAssetName>("mAssetName"))
        .AddField(Engine::Field<&SkeletonAnimationLoader::mAnimationName>("mAnimationName"))
        .AddField(Engine::Field<&SkeletonAnimationLoader::mLoop>("mLoop"));
}

void SkeletonAnimationLoader::Awake() {
    mInited = true;
    mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    // Play assigns to mAnimationName, so it is given a copy of that field.
    if (mAutoLoad && !mAnimationName.empty() && !mAssetName.empty()) Play(std::string(mAnimationName), mLoop);
}

void SkeletonAnimationLoader::Play(std::string_view animationName, bool loop) {
    mAnimationName = animationName;
    mLoop = loop;
    // Before Awake, or without an asset name, the request is only remembered; Awake plays it if
    // auto-load is on.
    if (!mInited || mAnimationName.empty() || mAssetName.empty()) return;
    // An empty package name accepts the held asset from whichever package it came. The handle may
    // still be loading: after Play("run") and then Play("idle"), the second call finds no copy yet
    // and returns, and the completion starts "idle".
    if (mHandle.Live() && mHandle->AssetName() == mAssetName &&
        (mPackageName.empty() || mHandle->PackageName() == mPackageName)) {
        PlayOnInstance();
        return;
    }
    LoadTemplate();
}

void SkeletonAnimationLoader::LoadTemplate() {
    // The old copy goes before its template is released, and the release takes off the old
    // completion, so there is one copy at most.
    DestroyInstance();
    mHandle.Release();
    auto& assets = RequireAssetManager(mAssetManager);
    auto handle = mAsynLoad ? assets.LoadAssetAsync<Engine::SceneObject>(mPackageName, mAssetName, {})
                            : assets.LoadAssetSync<Engine::SceneObject>(mPackageName, mAssetName);
    mHandle.Hold(handle, HeldAsset<Engine::SceneObject>::Handler::Bind<&SkeletonAnimationLoader::OnCompleted>(this));
}

void SkeletonAnimationLoader::OnCompleted(Framework::Asset::IAssetHandleBase* handle) {
    const auto original = mHandle.Object();
    // An error text or a missing object each count as failure, and no copy is made.
    if (!handle->Error().empty() || !original) {
        Framework::Log::Error("SkeletonAnimationLoader: the template {0} of package {1} did not load: {2}",
                              mAssetName, mPackageName, handle->Error());
        return;
    }
    Engine::Transform& parent = GetTransform();
    Engine::SceneObject& copy =
        Engine::Instantiate(*original, parent.Position(), Engine::Quaternion::Identity(), &parent);
    // Sets the copy on the parent's origin, whatever offset the template carried.
    copy.GetTransform().SetLocalPosition(Engine::Vector3::Zero());
    mSceneObject = &copy;
    PlayOnInstance();
}

void SkeletonAnimationLoader::PlayOnInstance() {
    Engine::SceneObject* instance = mSceneObject.Get();
    // No copy yet, or it has been destroyed elsewhere: the stored name waits for the next load.
    if (instance == nullptr) return;
    auto graphics = instance->GetComponentsInChildren<Engine::UI::SkeletonGraphic>();
    if (graphics.empty()) return;
    // Only the first graphic found under the copy is driven; others in the template are left
    // alone.
    graphics.front()->SetStartingLoop(mLoop);
    graphics.front()->SetAnimation(0, mAnimationName, mLoop);
}

void SkeletonAnimationLoader::DestroyInstance() {
    if (Engine::SceneObject* instance = mSceneObject.Get()) Engine::Destroy(instance);
    mSceneObject = nullptr;
}

void SkeletonAnimationLoader::OnDestroy() {
    // Released before the copy is destroyed, so a late completion can't make another one.
    mHandle.Release();
    DestroyInstance();
}

}  // namespace EngineFramework
