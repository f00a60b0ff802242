#pragma once

#include "platform/java/IJavaClass.h"
#include "platform/java/IJavaObject.h"
#include "platform/java/JavaValue.h"
#include "platform/java/ThreadAttachment.h"

#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace Java {

// Called for each method the Java side calls on a listener proxy, on the
// calling Java thread, with the method's name and arguments (texts as text,
// other objects as held objects). The methods of java.lang.Object never get
// here. An exception thrown here is raised to the Java caller as a
// java.lang.RuntimeException with the same message.
using ProxyHandler = std::function<void(std::string_view method, std::span<const JavaValue> args)>;

// Called for each message the Java side sends to a named engine object, on
// the sending Java thread.
using MessageReceiver =
    std::function<void(std::string_view objectName, std::string_view methodName, std::string_view message)>;

// The platform's Java bridge: static calls on Java classes, listener proxies
// that reach C++, messages from Java to named engine objects, and thread
// attachment. Texts cross as UTF-16, so every code point survives.
class IJavaBridge {
public:
    virtual ~IJavaBridge() = default;

    // The class of the given binary name ("a.b.C", "a.b.Outer$Inner"). A missing
    // class is raised as JavaException.
    virtual std::shared_ptr<IJavaClass> FindClass(std::string_view name) = 0;

    // A Java object implementing the named interface whose calls go to
    // `handler`. Once the last holder drops it, calls that Java still makes on
    // it do nothing.
    virtual JavaObject CreateProxy(std::string_view interfaceName, ProxyHandler handler) = 0;

    // Where Java's messages to named engine objects go; none drops them.
    virtual void SetMessageReceiver(MessageReceiver receiver) = 0;

    // Keeps the calling thread attached for a run of calls. Calls work on any
    // thread without it (each attaches for its own duration).
    virtual ThreadAttachment AttachCurrentThread() = 0;

    // The Java VM, for native code that calls Java itself; valid while the
    // bridge lives.
    virtual void* VmPointer() const noexcept = 0;
};

}  // namespace Java
