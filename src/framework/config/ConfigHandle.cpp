/*
 * Carries one table request from creation to its return to the reference pool. Create fills a
 * pooled handle, Finish stores the outcome and completes it, and Release hands it back, with Clear
 * resetting the fields for reuse. The completion in mValueTaskSource decides whether the handle is
 * done: callbacks are stored before that point and called at once after it.
 */
#include "framework/config/ConfigHandle.h"

#include "framework/reference/ReferencePool.h"
#include "framework/config/ConfigManager.h"

#include <exception>
#include <utility>

namespace Framework::Config {

ConfigHandle* ConfigHandle::Create(ConfigManager* configManager, std::string_view packageName,
                                   std::string_view assetName) {
    auto* handle = ReferencePool::Acquire<ConfigHandle>();
    handle->mConfigManager = configManager;
    handle->mPackageName = packageName;
    handle->mAssetName = assetName;
    handle->mIsValid = true;
    handle->mReferenced = true;
    return handle;
}

void ConfigHandle::AddCompleted(CompletedHandler handler) {
    if (!handler) return;
    // Finish walks the stored callbacks once, so a late handler is called here instead, before
    // AddCompleted returns.
    if (IsDone()) {
        handler(this);
        return;
    }
    mCompleted.Add(handler);
}

void ConfigHandle::RemoveCompleted(CompletedHandler handler) { mCompleted.Remove(handler); }

IConfigHandle::CompletedToken ConfigHandle::AddCompletedCallback(std::function<void(IConfigHandle*)> callback) {
    if (!callback) return 0;
    if (IsDone()) {
        callback(this);
        return 0;
    }
    return mCompleted.Add(std::move(callback));
}

void ConfigHandle::RemoveCompleted(CompletedToken token) { mCompleted.Remove(token); }

void ConfigHandle::Release() {
    if (!mReferenced) return;
    // Copied first because Clear replaces the member. Completing the copy last means awaiters
    // resume to a handle that is already invalid.
    Completion<> task = mValueTaskSource;
    ReferencePool::Release(this);
    task.TrySetResult();
}

void ConfigHandle::Finish(const SharedObject& data, std::string_view error) {
    // Both are set before the completion, since awaiters may read them as soon as they resume.
    mData = data;
    mError = error;
    // An awaiter may release the handle; then its callbacks are gone.
    mValueTaskSource.OnCompleted([self = RecordHandle<ConfigHandle>(this)](const Completion<>&) {
        if (!self) return;
        // A callback that releases the handle ends the walk.
        if (auto first = self->mCompleted.Run(self.Get(), [&self] { return static_cast<bool>(self); }))
            std::rethrow_exception(first);
    });
    // A copy: releasing the handle replaces the member while it completes.
    Completion<> task = mValueTaskSource;
    task.TrySetResult();
}

void ConfigHandle::Clear() {
    // Must run before mConfigManager is reset. TakeWaiting and Shutdown lower mWaiting themselves,
    // so only a release ahead of the result reaches the manager.
    if (mWaiting && mConfigManager != nullptr) mConfigManager->RemoveLoadingConfig(*this);
    mWaiting = false;
    mConfigManager = nullptr;
    mIsValid = false;
    mPackageName.clear();
    mAssetName.clear();
    mError.clear();
    mCompleted.Clear();
    mData = SharedObject();
    mValueTaskSource = Completion<>();
    mReferenced = false;
}

}  // namespace Framework::Config
