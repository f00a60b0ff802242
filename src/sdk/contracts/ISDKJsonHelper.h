#pragma once

#include "framework/base/Type.h"

#include <any>
#include <string>
#include <string_view>

namespace Framework::Extensions {

// The JSON contract shared by the SDK adapter and the framework: an object to
// text and back. Values cross it boxed in std::any; which C++ types a helper
// can read and write is the helper's business (the type registry's JSON
// converters serve most of them).
class ISDKJsonHelper {
public:
    virtual ~ISDKJsonHelper() = default;

    // Reads `json` into a new T, members matched to T's fields by exact name.
    template <class T>
    T ToObject(std::string_view json) {
        return std::any_cast<T>(ToObjectOf(TypeOf<T>(), json));
    }

    // The slot behind ToObject<T>: a new value of `objectType`, boxed.
    virtual std::any ToObjectOf(const Type& objectType, std::string_view json) = 0;
    virtual std::string ToJson(const std::any& obj) = 0;
};

}  // namespace Framework::Extensions
