#pragma once

#include <boost/stacktrace/stacktrace.hpp>

#include <exception>
#include <stdexcept>
#include <string>

namespace Framework {

// Root of the core's exceptions. The stack is captured where the exception is
// made, so a log sink can print type, message and trace.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
    Exception() : Exception(std::string()) {}

    const boost::stacktrace::stacktrace& StackTrace() const noexcept { return mStackTrace; }
    // "Framework.FrameworkException" and so on: the name a log shows.
    virtual const char* TypeName() const noexcept { return "System.Exception"; }

private:
    boost::stacktrace::stacktrace mStackTrace;
};

class FrameworkException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "Framework.FrameworkException"; }

    // Throws a FrameworkException that carries the exception being handled as
    // its inner exception (reach it with std::rethrow_if_nested).
    [[noreturn]] static void ThrowWithInner(const std::string& message);
};

class InvalidOperationException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.InvalidOperationException"; }
};

class ArgumentException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.ArgumentException"; }
};

class ArgumentNullException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
    const char* TypeName() const noexcept override { return "System.ArgumentNullException"; }
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
    const char* TypeName() const noexcept override { return "System.ArgumentOutOfRangeException"; }
};

class KeyNotFoundException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.Collections.Generic.KeyNotFoundException"; }
};

class FormatException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.FormatException"; }
};

class FileNotFoundException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.IO.FileNotFoundException"; }
};

class NotImplementedException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.NotImplementedException"; }
};

class NotSupportedException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.NotSupportedException"; }
};

class IndexOutOfRangeException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.IndexOutOfRangeException"; }
};

// The native bindings: a library that cannot be loaded, a name it lacks.
// Their messages carry dlerror()'s text.
class DllNotFoundException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.DllNotFoundException"; }
};

class EntryPointNotFoundException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.EntryPointNotFoundException"; }
};

// The message every checked walk raises when its collection changed under it.
inline constexpr const char* kCollectionModifiedMessage =
    "Collection was modified; enumeration operation may not execute.";
// The message of an enumerator asked for its current element while it stands
// on none (before its first step or past its end).
inline constexpr const char* kEnumerationNotOnElementMessage =
    "Enumeration has either not started or has already finished.";

// Name of an exception's type for logs: ours report their own, others their
// demangled C++ name.
std::string ExceptionTypeName(const std::exception& e);

// The captured stack of one of our exceptions, or none for foreign ones.
const boost::stacktrace::stacktrace* ExceptionStackTrace(const std::exception& e);

}  // namespace Framework
