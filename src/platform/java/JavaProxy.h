#pragma once

#include "platform/java/JavaValue.h"

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace Java {

// A C++ object that implements a Java interface. Java's calls of the
// interface's methods on its Java object reach Invoke, on the calling Java
// thread, for as long as this object lives; later calls do nothing. Made
// with std::make_shared (the Java object refers back to it weakly, so that
// neither keeps the other alive).
class JavaProxy : public std::enable_shared_from_this<JavaProxy> {
public:
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    // The binary name of the interface ("a.b.Outer$Inner").
    const std::string& InterfaceName() const noexcept { return mInterfaceName; }

    // The Java object that stands for this proxy, made through the process's
    // bridge on first use and the same afterwards. Any thread.
    // InvalidOperationException when this proxy is not held by a shared_ptr.
    JavaObject GetJavaObject();

protected:
    explicit JavaProxy(std::string interfaceName) : mInterfaceName(std::move(interfaceName)) {}

    // One call from Java. An exception is raised to the Java caller.
    virtual void Invoke(std::string_view method, std::span<const JavaValue> args) = 0;

private:
    const std::string mInterfaceName;
    std::mutex mMutex;
    JavaObject mObject;
};

}  // namespace Java
