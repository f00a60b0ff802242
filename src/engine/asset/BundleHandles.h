/*
 * Presents the package library's loads and operations as framework handles that can be polled,
 * awaited or listened to. The three load handles are pooled: a static factory makes them and
 * Release ends their use, so a pointer must not be used past it. The operation adapters are
 * ordinary objects that hold their operation until they are destroyed. Both kinds keep their
 * listeners in a CallbackList, register with the library under a token, and serve as their own
 * routine.
 */
#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/asset/IAssetHandle.h"
#include "framework/asset/IAssetSceneOpHandle.h"
#include "framework/asset/IInitPackageOperation.h"
#include "framework/asset/IRawFileHandle.h"
#include "framework/base/Reference.h"
#include "platform/packages/runtime/Handles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {

// A list of comparable callbacks that each completion takes and clears, so
// every callback runs once.
template <class Handler>
class CallbackList {
public:
    // Neither null nor duplicate handlers are filtered here: the owners test for null first, and a
    // handler added twice runs twice and needs two removals.
    void Add(Handler h) { mList.push_back(h); }
    void Remove(Handler h) {
        // Searches from the back, so of equal handlers the latest goes first: removing a from {a,
        // b, a} leaves {a, b}. An unknown handler changes nothing.
        for (auto it = mList.rbegin(); it != mList.rend(); ++it) {
            if (*it == h) {
                // A reverse iterator's base() lies one place past its element, so stepping on by
                // one first gives the forward iterator of the element itself.
                mList.erase(std::next(it).base());
                return;
            }
        }
    }
    template <class... A>
    void TakeAndInvoke(A... args) {
        // The list is moved out before the loop, so a handler may add or remove handlers without
        // breaking the iteration. One added during the pass waits in mList for the next, and
        // removing one during the pass does not keep it from running.
        auto list = std::move(mList);
        mList.clear();
        for (auto& h : list) h(args...);
    }
    // Keeps the list: for notifications that repeat.
    template <class... A>
    void Invoke(A... args) const {
        // The copy keeps the loop valid when a handler changes mList; such changes take effect
        // from the next call.
        auto list = mList;
        for (auto& h : list) h(args...);
    }
    bool Empty() const noexcept { return mList.empty(); }
    void Clear() { mList.clear(); }

private:
    std::vector<Handler> mList;
};

// The pooled handle of an asset or sub-asset load; typed views read its
// object as the type they were made for. C++ has one such class for every
// type: the requested type travels as a record.
class BundleAssetHandle final : public Framework::IReference,
                                public Framework::Asset::AssetHandle,
                                public Framework::Asset::IAssetHandleBase,
                                public Framework::IRoutine {
public:
    static BundleAssetHandle* CreateAssetHandle(std::string packageName, std::string assetName, const Framework::Type& type,
                                                std::shared_ptr<Packages::AssetHandle> handle, std::int32_t priority,
                                                Framework::SharedObject userData);
    static BundleAssetHandle* CreateSubAssetHandle(std::string packageName, std::string assetName, const Framework::Type& type,
                                                   std::shared_ptr<Packages::SubAssetsHandle> handle,
                                                   Framework::SharedObject userData);

    const std::string& PackageName() const override { return mPackageName; }
    const std::string& AssetName() const override { return mAssetName; }
    std::int32_t Priority() const override { return mPriority; }
    const std::string& Error() const override;
    float Progress() const override;
    bool IsDone() const override;
    bool IsValid() const override;
    Framework::Completion<> Task() const override;
    // The two callback types have lists of their own, because each receives this object through a
    // different base.
    void AddCompleted(Framework::Asset::AssetHandle::CompletedHandler handler) override;
    void RemoveCompleted(Framework::Asset::AssetHandle::CompletedHandler handler) override { mCompletedCallback.Remove(handler); }
    void AddCompleted(Framework::Asset::IAssetHandleBase::CompletedHandler handler) override;
    void RemoveCompleted(Framework::Asset::IAssetHandleBase::CompletedHandler handler) override { mCompleted.Remove(handler); }
    void Release() override;
    // The loaded object whatever its type; LoadedObject gives it only when it fits the type asked
    // for. Both are empty for a sub-asset load.
    const Framework::SharedObject& GetObject() const override;
    const Framework::SharedObject& LoadedObject() const override;
    const Framework::SharedObject& UserData() const override { return mUserData; }
    Framework::SharedObject GetSubAssetObject(const Framework::Type& type, std::string_view subAssetName) const override;
    std::vector<Framework::SharedObject> GetSubAssetObjects(const Framework::Type& type) const override;
    Framework::IRoutine* GetEnumerator() override { return this; }
    // Succeeds without asking the library, unlike the scene handle, which passes the call on.
    bool UnSuspend() override { return true; }
    std::int32_t InstanceId() const override { return mInstanceId; }
    void SetInstanceId(std::int32_t instanceId) override { mInstanceId = instanceId; }
    bool IsReferenced() const override { return mReferenced; }
    // True means there is more to wait for, so whoever steps the routine goes on until the load is
    // done. An object without a library handle also answers true.
    bool MoveNext() override { return !IsDone(); }
    void Clear() override;

private:
    void OnCompleted();
    // The library handle in use, seen through its common base, so that progress, completion and
    // task need no case for each kind of load. Null after Clear.
    Packages::AsyncState* State() const;

    // The factory sets one of these two and the other stays null; the accessors tell the kind of
    // load from that.
    std::shared_ptr<Packages::AssetHandle> mAssetHandle;
    std::shared_ptr<Packages::SubAssetsHandle> mSubAssetHandle;
    std::uint64_t mToken = 0;
    CallbackList<Framework::Asset::IAssetHandleBase::CompletedHandler> mCompleted;
    CallbackList<Framework::Asset::AssetHandle::CompletedHandler> mCompletedCallback;
    Framework::SharedObject mUserData;
    std::string mAssetName;
    std::string mPackageName;
    // Borrowed, so the type record has to outlive the handle's use. LoadedObject treats null as no
    // match.
    const Framework::Type* mType = nullptr;
    std::int32_t mPriority = 0;
    // Raised by the factories and lowered by Clear; Release acts only while it is up.
    bool mReferenced = false;
    // Zero means none. Release reports any other value to SceneObjectRef.
    std::int32_t mInstanceId = 0;
};

// The pooled handle of a raw-file load, which gives its content as bytes, text or a path instead
// of an object. Unlike those of BundleAssetHandle, its callbacks stay listed after a completion
// until they are removed or Clear runs.
class BundleRawFileHandle final : public Framework::IReference, public Framework::Asset::IRawFileHandle, public Framework::IRoutine {
public:
    static BundleRawFileHandle* CreateRawFileHandle(std::string packageName, std::string assetName,
                                                    std::shared_ptr<Packages::RawFileHandle> handle,
                                                    Framework::SharedObject userData);

    const std::string& PackageName() const override { return mPackageName; }
    const std::string& AssetName() const override { return mAssetName; }
    const std::string& Error() const override;
    float Progress() const override;
    bool IsDone() const override;
    bool IsValid() const override;
    Framework::Completion<> Task() const override;
    std::vector<std::uint8_t> Bytes() const override;
    std::string Text() const override;
    std::string FilePath() const override;
    const Framework::SharedObject& UserData() const override { return mUserData; }
    void AddCompleted(CompletedHandler handler) override;
    void RemoveCompleted(CompletedHandler handler) override { mCompleted.Remove(handler); }
    void Release() override;
    Framework::IRoutine* GetEnumerator() override { return this; }
    bool MoveNext() override { return !IsDone(); }
    void Clear() override;

private:
    std::shared_ptr<Packages::RawFileHandle> mAssetHandle;
    std::uint64_t mToken = 0;
    CallbackList<CompletedHandler> mCompleted;
    Framework::SharedObject mUserData;
    std::string mAssetName;
    std::string mPackageName;
    bool mReferenced = false;
};

// Its object is the loaded engine scene. Releasing it unloads the scene
// unless it is the main scene.
class BundleSceneHandle final : public Framework::IReference,
                                public Framework::Asset::AssetHandle,
                                public Framework::Asset::IAssetSceneOpHandle,
                                public Framework::IRoutine {
public:
    static BundleSceneHandle* CreateAssetHandle(std::string packageName, std::string assetName,
                                                std::shared_ptr<Packages::SceneHandle> handle, Framework::SharedObject userData);

    const std::string& PackageName() const override { return mPackageName; }
    const std::string& AssetName() const override { return mAssetName; }
    const std::string& Error() const override;
    float Progress() const override;
    bool IsDone() const override;
    bool IsValid() const override;
    Framework::Completion<> Task() const override;
    void AddCompleted(CompletedHandler handler) override;
    void RemoveCompleted(CompletedHandler handler) override { mCompleted.Remove(handler); }
    void Release() override;
    // Empty until the load completes with a valid scene; the completion listener fills it before
    // the callbacks run.
    const Framework::SharedObject& GetObject() const override { return mObject; }
    const Framework::SharedObject& UserData() const override { return mUserData; }
    // Scene handles offer no sub-assets, so both lookups give empty results instead of failing.
    Framework::SharedObject GetSubAssetObject(const Framework::Type&, std::string_view) const override { return {}; }
    std::vector<Framework::SharedObject> GetSubAssetObjects(const Framework::Type&) const override { return {}; }
    Framework::IRoutine* GetEnumerator() override { return this; }
    bool UnSuspend() override;
    void Activate() override;
    bool MoveNext() override { return !IsDone(); }
    void Clear() override;

private:
    std::shared_ptr<Packages::SceneHandle> mAssetHandle;
    std::uint64_t mToken = 0;
    // Completion invokes a copy of this list, so the handlers stay here until they are removed or
    // Clear runs.
    CallbackList<CompletedHandler> mCompleted;
    Framework::SharedObject mObject;
    Framework::SharedObject mUserData;
    std::string mAssetName;
    std::string mPackageName;
    bool mReferenced = false;
};

// What every engine-side package operation shares: its state read from the
// library's operation, and completion listeners that each run once, at
// completion or at once when the operation is already done.
template <class Interface, class Operation>
class BundleOperationAdapter : public Interface, public Framework::IRoutine {
public:
    using CompletedHandler = typename Interface::CompletedHandler;

    // A copy would carry the same token, and its destructor would take off the original's
    // listener.
    BundleOperationAdapter(const BundleOperationAdapter&) = delete;
    BundleOperationAdapter& operator=(const BundleOperationAdapter&) = delete;
    // The listener captures this, and the shared operation can outlive the adapter, so the
    // listener must come off here.
    ~BundleOperationAdapter() override { mOperation->RemoveCompleted(mToken); }

    std::string PackageName() const override { return mOperation->PackageName(); }
    std::string Error() const override { return mOperation->LastError(); }
    float Progress() const override { return mOperation->Progress(); }
    bool IsDone() const override { return mOperation->IsDone(); }
    void AddCompleted(CompletedHandler handler) override {
        if (!handler) return;
        if (IsDone()) {
            handler(this);
            return;
        }
        mComplete.Add(handler);
    }
    void RemoveCompleted(CompletedHandler handler) override { mComplete.Remove(handler); }
    Framework::Completion<> Task() const override { return mOperation->Task(); }
    Framework::IRoutine* GetEnumerator() override { return this; }
    bool MoveNext() override { return !IsDone(); }

protected:
    // The operation must not be null: the accessors and the destructor use it unchecked. No
    // listener is registered yet, and mToken stays 0 until ListenForCompletion has run.
    explicit BundleOperationAdapter(std::shared_ptr<Operation> operation) : mOperation(std::move(operation)) {}

    // Called from the most derived constructor, so `beforeCompleted` never
    // meets a half-built object even when the operation is already done.
    void ListenForCompletion(std::function<void()> beforeCompleted = {}) {
        mToken = mOperation->AddCompleted([this, beforeCompleted = std::move(beforeCompleted)] {
            // Runs ahead of the listeners, so that state a derived class works out here is ready
            // when they read it.
            if (beforeCompleted) beforeCompleted();
            mComplete.TakeAndInvoke(static_cast<Interface*>(this));
        });
    }

    // Protected so that derived adapters can read results the shared accessors do not cover, as
    // PackageVersion does.
    std::shared_ptr<Operation> mOperation;

private:
    std::uint64_t mToken = 0;
    CallbackList<CompletedHandler> mComplete;
};

// The adapter of a package's initialization. The version is read from the operation on each call,
// so nothing has to be prepared before the listeners run.
class BundleInitPackageOperation final
    : public BundleOperationAdapter<Framework::Asset::IInitPackageOperation, Packages::InitializationOperation> {
public:
    explicit BundleInitPackageOperation(std::shared_ptr<Packages::InitializationOperation> operation)
        : BundleOperationAdapter(std::move(operation)) {
        ListenForCompletion();
    }

    std::string PackageVersion() const override { return mOperation->PackageVersion(); }
};

}  // namespace EngineFramework
