#pragma once

#include "platform/java/JavaValue.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Java {

// The handle of one Java class, for its static methods. Kept for as long as
// the caller likes; callable from any thread.
class IJavaClass {
public:
    virtual ~IJavaClass() = default;

    // The binary name the class was found by.
    virtual const std::string& Name() const noexcept = 0;

    // Calls the static void method `method` whose parameters match `args`
    // (see JavaValue for the types). A Java exception, a missing method
    // included, is raised as JavaException.
    virtual void CallStatic(std::string_view method, std::span<const JavaValue> args = {}) = 0;
    // The same for a static method returning String; Java null becomes none.
    virtual std::optional<std::string> CallStaticText(std::string_view method,
                                                      std::span<const JavaValue> args = {}) = 0;
    // The object held by the public static field `field`; none for Java null.
    // A missing field, or one of a primitive type, is raised as JavaException.
    virtual JavaObject GetStaticObjectField(std::string_view field) = 0;
};

}  // namespace Java
