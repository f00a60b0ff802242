#include "framework/config/ConfigHandle.h"

#include "framework/reference/ReferencePool.h"
#include "framework/config/ConfigManager.h"

#include <algorithm>
#include <exception>
#include <iterator>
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
    if (IsDone()) {
        handler(this);
        return;
    }
    mCompleted.push_back(Subscriber{++mLastSubscriberId, handler, nullptr});
}

void ConfigHandle::RemoveCompleted(CompletedHandler handler) {
    const auto last = std::find_if(mCompleted.rbegin(), mCompleted.rend(),
                                   [&](const Subscriber& s) { return !s.owned && s.handler == handler; });
    if (last != mCompleted.rend()) mCompleted.erase(std::next(last).base());
}

IConfigHandle::CompletedToken ConfigHandle::AddCompletedCallback(std::function<void(IConfigHandle*)> callback) {
    if (!callback) return 0;
    if (IsDone()) {
        callback(this);
        return 0;
    }
    const CompletedToken token = ++mLastSubscriberId;
    mCompleted.push_back(
        Subscriber{token, CompletedHandler(), std::make_shared<std::function<void(IConfigHandle*)>>(std::move(callback))});
    return token;
}

void ConfigHandle::RemoveCompleted(CompletedToken token) {
    std::erase_if(mCompleted, [token](const Subscriber& s) { return s.owned && s.id == token; });
}

void ConfigHandle::Release() {
    if (!mReferenced) return;
    Completion<> task = mValueTaskSource;
    ReferencePool::Release(this);
    task.TrySetResult();
}

void ConfigHandle::Finish(const SharedObject& data, std::string_view error) {
    mData = data;
    mError = error;
    // An awaiter may release the handle; then its callbacks are gone.
    mValueTaskSource.OnCompleted([self = RecordHandle<ConfigHandle>(this)](const Completion<>&) {
        if (!self) return;
        std::exception_ptr first;
        // A snapshot: a callback may remove others, or release the handle,
        // after which no callback is handed it any more.
        const std::vector<Subscriber> subscribers = self->mCompleted;
        for (const Subscriber& subscriber : subscribers) {
            if (!self) break;
            const auto& live = self->mCompleted;
            if (std::none_of(live.begin(), live.end(), [&](const Subscriber& s) { return s.id == subscriber.id; })) {
                continue;
            }
            try {
                if (subscriber.owned) (*subscriber.owned)(self.Get());
                else subscriber.handler(self.Get());
            } catch (const std::exception&) {
                if (!first) first = std::current_exception();
            }
        }
        if (first) std::rethrow_exception(first);
    });
    // A copy: releasing the handle replaces the member while it completes.
    Completion<> task = mValueTaskSource;
    task.TrySetResult();
}

void ConfigHandle::Clear() {
    if (mWaiting && mConfigManager != nullptr) mConfigManager->RemoveLoadingConfig(*this);
    mWaiting = false;
    mConfigManager = nullptr;
    mIsValid = false;
    mPackageName.clear();
    mAssetName.clear();
    mError.clear();
    mCompleted.clear();
    mData = SharedObject();
    mValueTaskSource = Completion<>();
    mReferenced = false;
}

}  // namespace Framework::Config
