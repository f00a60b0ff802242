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
    if (mIsDone) {
        handler(this);
        return;
    }
    mCompleted.Add(handler);
}

void ConfigHandle::RemoveCompleted(CompletedHandler handler) { mCompleted.Remove(handler); }

IConfigHandle::CompletedToken ConfigHandle::AddCompletedCallback(std::function<void(IConfigHandle*)> callback) {
    if (!callback) return 0;
    if (mIsDone) {
        callback(this);
        return 0;
    }
    return mCompleted.Add(std::move(callback));
}

void ConfigHandle::RemoveCompleted(CompletedToken token) { mCompleted.Remove(token); }

void ConfigHandle::Release() {
    if (!mReferenced) return;
    Completion<> task = mValueTaskSource;
    ReferencePool::Release(this);
    task.TrySetResult();
}

void ConfigHandle::Finish(const SharedObject& data, std::string_view error) {
    mData = data;
    mError = error;
    mIsDone = true;
    const RecordHandle<ConfigHandle> self(this);
    std::exception_ptr first;
    try {
        Completion<> task = mValueTaskSource;
        task.TrySetResult();
    } catch (...) {
        first = std::current_exception();
    }
    // An awaiter may have released the handle; then its callbacks are gone.
    if (self && mIsValid) {
        mCompleted.InvokeEach(
            [&first](const std::exception&) {
                if (!first) first = std::current_exception();
            },
            this);
    }
    if (first) std::rethrow_exception(first);
}

void ConfigHandle::Clear() {
    if (mWaiting && mConfigManager != nullptr) mConfigManager->RemoveLoadingConfig(*this);
    mWaiting = false;
    mConfigManager = nullptr;
    mIsValid = false;
    mPackageName.clear();
    mAssetName.clear();
    mError.clear();
    mIsDone = false;
    mCompleted.Clear();
    mData = SharedObject();
    mValueTaskSource = Completion<>();
    mReferenced = false;
}

}  // namespace Framework::Config
