#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Routine.h"
#include "framework/base/SharedObject.h"
#include "framework/base/Type.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Asset {

// The untyped handle of one load. Whoever loaded it releases it.
class AssetHandle {
public:
    using CompletedHandler = Delegate<void(AssetHandle*)>;

    virtual ~AssetHandle() = default;

    virtual const std::string& PackageName() const = 0;
    virtual const std::string& AssetName() const = 0;
    // Empty when there is none.
    virtual const std::string& Error() const = 0;
    // 0 to 1.
    virtual float Progress() const = 0;
    virtual bool IsDone() const = 0;
    // Whether the underlying load is still alive.
    virtual bool IsValid() const = 0;
    // Completes exactly when IsDone becomes true.
    virtual Completion<> Task() const = 0;
    virtual void AddCompleted(CompletedHandler handler) = 0;
    virtual void RemoveCompleted(CompletedHandler handler) = 0;
    virtual void Release() {}
    // The loaded object, or none.
    virtual const SharedObject& GetObject() const = 0;
    virtual const SharedObject& UserData() const = 0;
    virtual SharedObject GetSubAssetObject(const Type& type, std::string_view subAssetName) const = 0;
    virtual std::vector<SharedObject> GetSubAssetObjects(const Type& type) const = 0;
    // Pending while the load is not done.
    virtual IRoutine* GetEnumerator() = 0;
    // Lets a suspended scene load finish.
    virtual bool UnSuspend() = 0;

    template <class T>
    std::shared_ptr<T> GetSubAssetObject(std::string_view subAssetName) const {
        return GetSubAssetObject(TypeOf<T>(), subAssetName).template As<T>();
    }
    template <class T>
    std::vector<std::shared_ptr<T>> GetSubAssetObjects() const {
        std::vector<std::shared_ptr<T>> result;
        for (const SharedObject& object : GetSubAssetObjects(TypeOf<T>())) {
            if (auto typed = object.template As<T>()) result.push_back(std::move(typed));
        }
        return result;
    }
};

}  // namespace Framework::Asset
