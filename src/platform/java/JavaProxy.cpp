/*
 * Makes the Java object once, under the mutex, and caches it with a handler that refers to this
 * proxy only weakly.
 */
#include "platform/java/JavaProxy.h"

#include "framework/base/Exceptions.h"
#include "platform/java/JavaBridge.h"

namespace Java {

JavaObject JavaProxy::GetJavaObject() {
    std::lock_guard lock(mMutex);
    if (mObject) return mObject;
    std::weak_ptr<JavaProxy> self = weak_from_this();
    if (self.expired()) throw Framework::InvalidOperationException("A Java proxy must be held by a shared_ptr.");
    mObject = JavaBridge::Current().CreateProxy(mInterfaceName, [self](std::string_view method,
                                                                        std::span<const JavaValue> args) {
        // The locked pointer keeps the proxy alive until Invoke returns, even if its last other
        // holder lets go meanwhile.
        if (const std::shared_ptr<JavaProxy> proxy = self.lock()) proxy->Invoke(method, args);
    });
    return mObject;
}

}  // namespace Java
