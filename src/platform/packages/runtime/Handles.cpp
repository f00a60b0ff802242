/*
 * Delivers the one-time outcome of handles and operations, returns a handle's bundles to its
 * package, and ties a scene handle to its engine operation. Finish takes effect once: callbacks
 * added earlier run then, later ones at once.
 */
#include "platform/packages/runtime/Handles.h"

#include "platform/engine/scene/Scenes.h"
#include "platform/packages/runtime/ResourcePackage.h"

#include <algorithm>

namespace Packages {

std::uint64_t AsyncState::AddCompleted(Callback callback) {
    if (!callback) return 0;
    if (mDone) {
        callback();
        // Tokens start at 1, so 0 matches no stored callback and removing it does nothing.
        return 0;
    }
    mCallbacks.emplace_back(mNextToken, std::move(callback));
    return mNextToken++;
}

void AsyncState::RemoveCompleted(std::uint64_t token) {
    std::erase_if(mCallbacks, [token](const auto& c) { return c.first == token; });
}

void AsyncState::Finish(std::string error) {
    if (mDone) return;
    mError = std::move(error);
    mProgress = 1;
    mDone = true;
    // mDone is already set and the list is moved out, so a callback may add or remove callbacks,
    // or call Finish again, without disturbing this loop.
    auto callbacks = std::move(mCallbacks);
    mCallbacks.clear();
    for (auto& [token, callback] : callbacks) callback();
    mCompletion.TrySetResult();
}

HandleBase::~HandleBase() { Release(); }

void HandleBase::Release() {
    if (mReleased) return;
    mReleased = true;
    if (mPackage) mPackage->ReleaseBundles(mBundles);
    mBundles.clear();
}

Engine::Scene SceneHandle::SceneObject() const { return mOperation ? mOperation->GetScene() : Engine::Scene(); }

float SceneHandle::Progress() const noexcept {
    return mOperation && !IsDone() ? mOperation->Progress() : AsyncState::Progress();
}

bool SceneHandle::UnSuspend() {
    if (!mOperation || mOperation->IsDone()) return false;
    mOperation->SetAllowSceneActivation(true);
    return true;
}

bool SceneHandle::ActivateScene() {
    const auto scene = SceneObject();
    return scene.IsValid() && Engine::Scenes::SetActiveScene(scene);
}

std::shared_ptr<AsyncState> SceneHandle::UnloadAsync() {
    auto state = std::make_shared<AsyncState>();
    const auto scene = SceneObject();
    if (!scene.IsValid() || !scene.IsLoaded()) {
        state->Finish();
        return state;
    }
    auto op = Engine::Scenes::UnloadSceneAsync(scene);
    // The lambda shares ownership, so the state lives until the unload ends even if the caller
    // drops it.
    op->AddCompleted([state](Engine::AsyncOperation& done) { state->Finish(done.Error()); });
    return state;
}

}  // namespace Packages
