#pragma once

#include "framework/base/Exceptions.h"

#include <optional>
#include <string>

namespace Java {

// A Java throwable that reached C++: raised by a Java method, or by the JVM
// for a missing class or method. Its message reads like Java's own
// Throwable.toString(): "java.lang.IllegalStateException: boom".
class JavaException : public Framework::Exception {
public:
    JavaException(std::string javaClassName, std::optional<std::string> javaMessage);

    const char* TypeName() const noexcept override { return "Java.JavaException"; }

    // Binary name of the throwable's class, such as "java.lang.NoSuchMethodError".
    const std::string& JavaClassName() const noexcept { return mJavaClassName; }
    // Its getMessage(), which Java allows to be null.
    const std::optional<std::string>& JavaMessage() const noexcept { return mJavaMessage; }

private:
    std::string mJavaClassName;
    std::optional<std::string> mJavaMessage;
};

}  // namespace Java
