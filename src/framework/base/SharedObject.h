#pragma once

#include "framework/base/Type.h"

#include <memory>

namespace Framework {

// An owned result whose type is known only at run time (a loaded asset, a
// configuration table): a shared pointer with its type record, read through
// a typed accessor that checks the type.
class SharedObject {
public:
    SharedObject() = default;

    template <class T>
    static SharedObject Make(std::shared_ptr<T> value) {
        SharedObject result;
        if (!value) return result;
        result.mType = &TypeOf<T>();
        if constexpr (std::is_base_of_v<Object, T>) result.mObject = value.get();
        result.mValue = std::move(value);
        return result;
    }

    const Type* GetType() const noexcept { return mType; }
    explicit operator bool() const noexcept { return static_cast<bool>(mValue); }
    const std::shared_ptr<void>& Raw() const noexcept { return mValue; }

    // The value as T: the stored type itself, or a base or interface of it
    // for objects; none otherwise.
    template <class T>
    std::shared_ptr<T> As() const {
        if (!mValue) return nullptr;
        if (mType == &TypeOf<T>()) return std::static_pointer_cast<T>(mValue);
        if constexpr (std::is_polymorphic_v<T>) {
            if (mObject) {
                if (T* cast = dynamic_cast<T*>(mObject)) return std::shared_ptr<T>(mValue, cast);
            }
        }
        return nullptr;
    }
    template <class T>
    bool Is() const {
        return As<T>() != nullptr;
    }

    friend bool operator==(const SharedObject& a, const SharedObject& b) noexcept { return a.mValue == b.mValue; }

private:
    std::shared_ptr<void> mValue;
    const Type* mType = nullptr;
    Object* mObject = nullptr;
};

}  // namespace Framework
