/*
 * Checks a Java call against the listener's method names, then queues its first argument for the
 * callback.
 */
#include "sdk/reply/TextListenerProxy.h"

#include "sdk/reply/NativeCallBack.h"
#include "sdk/reply/ProxyArguments.h"

#include <algorithm>
#include <memory>

namespace EngineSdkConverter::SDK {

TextListenerProxy::TextListenerProxy(std::string interfaceName, std::initializer_list<std::string_view> methods,
                                     TextCallback callback)
    : JavaProxy(std::move(interfaceName)), callback(std::move(callback)), mMethods(methods.begin(), methods.end()) {}

void TextListenerProxy::Invoke(std::string_view method, std::span<const Java::JavaValue> args) {
    if (std::find(mMethods.begin(), mMethods.end(), method) == mMethods.end()) ThrowUnknownProxyMethod(*this, method);
    // The queued task shares ownership, so the proxy outlives the wait; this needs a proxy held by
    // a shared_ptr.
    auto self = std::static_pointer_cast<TextListenerProxy>(shared_from_this());
    NativeCallBack::Enqueue([self = std::move(self), data = std::string(ProxyTextArgument(args, 0))] {
        // The local copy stays intact if the running callback replaces `callback`.
        const TextCallback current = self->callback;
        if (current) current(data);
    });
}

}  // namespace EngineSdkConverter::SDK
