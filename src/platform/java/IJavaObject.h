#pragma once

#include "platform/java/JavaValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Java {

// A Java object kept alive from C++ (a global reference). Its methods may be
// called from any thread.
class IJavaObject {
public:
    virtual ~IJavaObject() = default;

    // The Java type this object stands for in method lookups, as a binary
    // name ("a.b.Outer$Inner"): the interface of a listener proxy, the run-time
    // class of any other object.
    virtual const std::string& TypeName() const noexcept = 0;

    // Calls the instance method `method` whose parameters match `args`.
    virtual void Call(std::string_view method, std::span<const JavaValue> args = {}) = 0;
    // The same for a method returning String; Java null becomes none.
    virtual std::optional<std::string> CallText(std::string_view method, std::span<const JavaValue> args = {}) = 0;
    // The same for a public method returning an object; Java null becomes
    // none. A method returning a primitive is raised as JavaException.
    virtual JavaObject CallObject(std::string_view method, std::span<const JavaValue> args = {}) = 0;
    // The int field `field` of this object; a missing one is raised as
    // JavaException.
    virtual std::int32_t GetIntField(std::string_view field) = 0;
    // The reference native code takes for this object (a JNI global
    // reference); valid while this holder lives.
    virtual void* RawReference() const noexcept = 0;
};

}  // namespace Java
