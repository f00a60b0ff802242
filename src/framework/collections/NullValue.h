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

// The standard null-argument error, naming the refused argument.
template <class T>
constexpr void ThrowIfNull(const T& value, const char* name) {
    if (IsNullValue(value)) throw ArgumentNullException(name);
}

// Hash maps refuse a null key.
template <class K>
constexpr void ThrowIfNullKey(const K& key) {
    ThrowIfNull(key, "key");
}

}  // namespace Framework
