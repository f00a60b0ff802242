/*
 * Captures the stack for the framework's exceptions and gives logs a name for any std::exception,
 * using dynamic_cast to tell own types from foreign ones.
 */
#include "framework/base/Exceptions.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace Framework {

// Skips the topmost frame and keeps at most 64.
Exception::Exception(const std::string& message)
    : std::runtime_error(message), mStackTrace(1, 64) {}

void FrameworkException::ThrowWithInner(const std::string& message) {
    std::throw_with_nested(FrameworkException(message));
}

std::string ExceptionTypeName(const std::exception& e) {
    if (auto* own = dynamic_cast<const Exception*>(&e)) return own->TypeName();
    return boost::core::demangle(typeid(e).name());
}

const boost::stacktrace::stacktrace* ExceptionStackTrace(const std::exception& e) {
    auto* own = dynamic_cast<const Exception*>(&e);
    return own ? &own->StackTrace() : nullptr;
}

}  // namespace Framework
