#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Routine.h"
#include "framework/base/SharedObject.h"
#include "framework/base/Type.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Asset {

// The one vtable behind every IAssetHandle<T>: the loaded object is kept
// untyped and read as T by the typed view.
class IAssetHandleBase {
public:
    using CompletedHandler = Delegate<void(IAssetHandleBase*)>;

    virtual ~IAssetHandleBase() = default;

    virtual const std::string& PackageName() const = 0;
    virtual const std::string& AssetName() const = 0;
    virtual std::int32_t Priority() const = 0;
    virtual const std::string& Error() const = 0;
    virtual float Progress() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsValid() const = 0;
    virtual Completion<> Task() const = 0;
    virtual void AddCompleted(CompletedHandler handler) = 0;
    virtual void RemoveCompleted(CompletedHandler handler) = 0;
    virtual void Release() = 0;
    virtual const SharedObject& LoadedObject() const = 0;
    virtual const SharedObject& UserData() const = 0;
    virtual SharedObject GetSubAssetObject(const Type& type, std::string_view subAssetName) const = 0;
    virtual std::vector<SharedObject> GetSubAssetObjects(const Type& type) const = 0;
    virtual IRoutine* GetEnumerator() = 0;
    // The engine object instantiated from the asset; 0 when none.
    virtual std::int32_t InstanceId() const = 0;
    virtual void SetInstanceId(std::int32_t instanceId) = 0;
    // Live and not yet back in the reference pool.
    virtual bool IsReferenced() const = 0;
};

// The typed handle of a generic load: a view over the handle that reads its
// object as T. Empty stands for none.
template <class T>
class IAssetHandle {
public:
    IAssetHandle() = default;
    IAssetHandle(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    explicit IAssetHandle(IAssetHandleBase* handle) : mHandle(handle) {}

    IAssetHandleBase* Get() const noexcept { return mHandle; }
    IAssetHandleBase* operator->() const noexcept { return mHandle; }
    explicit operator bool() const noexcept { return mHandle != nullptr; }
    friend bool operator==(const IAssetHandle&, const IAssetHandle&) = default;

    // None when the object is not a T.
    std::shared_ptr<T> AssetObject() const { return mHandle->LoadedObject().template As<T>(); }
    template <class U>
    std::shared_ptr<U> GetSubAssetObject(std::string_view subAssetName) const {
        return mHandle->GetSubAssetObject(TypeOf<U>(), subAssetName).template As<U>();
    }
    template <class U>
    std::vector<std::shared_ptr<U>> GetSubAssetObjects() const {
        std::vector<std::shared_ptr<U>> result;
        for (const SharedObject& object : mHandle->GetSubAssetObjects(TypeOf<U>())) {
            if (auto typed = object.template As<U>()) result.push_back(std::move(typed));
        }
        return result;
    }

private:
    IAssetHandleBase* mHandle = nullptr;
};

}  // namespace Framework::Asset
