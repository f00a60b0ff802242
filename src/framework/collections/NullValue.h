#pragma once

#include "framework/base/Exceptions.h"

#include <optional>
#include <type_traits>

namespace Framework {

// "Null" for a value of any type: pointer-like values compare with nullptr,
// optionals may be empty, plain values are never null.
template <class T>
constexpr bool IsNullValue(const T& value) noexcept {
    if constexpr (requires { value == nullptr; })
        return value == nullptr;
    else if constexpr (requires { value.has_value(); })
        return !value.has_value();
    else
        return false;
}

// Hash maps refuse a null key with the standard null-argument error.
template <class K>
constexpr void ThrowIfNullKey(const K& key) {
    if (IsNullValue(key)) throw ArgumentNullException("key");
}

}  // namespace Framework
