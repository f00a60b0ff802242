#pragma once

#include "framework/asset/IAssetHandle.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Reference.h"

#include <memory>
#include <string_view>

namespace EngineFramework {

// The asset manager, looked up once and again while absent; raises
// FrameworkException "Asset manager is invalid." when there is none.
Framework::Asset::IAssetManager& RequireAssetManager(Framework::Asset::IAssetManager*& cached);

// The one handle a loader holds, with the completion it subscribed. A
// handle the framework took back at shutdown reads as none, so a late
// release never touches a record that is no longer ours.
template <class T>
class HeldAsset {
public:
    using Handler = Framework::Asset::IAssetHandleBase::CompletedHandler;

    HeldAsset() = default;
    HeldAsset(const HeldAsset&) = delete;
    HeldAsset& operator=(const HeldAsset&) = delete;
    ~HeldAsset() { Release(); }

    bool Live() const {
        return mHandle && mRecord.IsValid() && mHandle->IsReferenced();
    }
    explicit operator bool() const { return Live(); }
    Framework::Asset::IAssetHandle<T> Get() const { return Live() ? mHandle : Framework::Asset::IAssetHandle<T>(); }
    Framework::Asset::IAssetHandleBase* operator->() const { return mHandle.Get(); }

    bool IsFor(std::string_view packageName, std::string_view assetName) const {
        return Live() && mHandle->PackageName() == packageName && mHandle->AssetName() == assetName;
    }
    bool IsDone() const { return Live() && mHandle->IsDone(); }
    // The loaded object; none while loading, after a failure or when nothing is held.
    std::shared_ptr<T> Object() const { return Live() ? mHandle.AssetObject() : nullptr; }

    // Keeps the handle, then subscribes: a handle already done calls
    // `onCompleted` within this call, with the handle in place.
    void Hold(Framework::Asset::IAssetHandle<T> handle, Handler onCompleted) {
        Release();
        mHandle = handle;
        mRecord = Framework::RecordHandle<Framework::IReference>(dynamic_cast<Framework::IReference*>(handle.Get()));
        mHandler = onCompleted;
        if (Live() && mHandler) mHandle->AddCompleted(mHandler);
    }

    // Takes the completion off, releases the handle and forgets it.
    void Release() {
        if (Live()) {
            if (mHandler) mHandle->RemoveCompleted(mHandler);
            mHandle->Release();
        }
        mHandle = {};
        mRecord = {};
        mHandler = {};
    }

private:
    Framework::Asset::IAssetHandle<T> mHandle;
    Framework::RecordHandle<Framework::IReference> mRecord;
    Handler mHandler;
};

}  // namespace EngineFramework
