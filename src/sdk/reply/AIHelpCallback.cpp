/*
 * Receives a support event from Java, logs it masked and passes it to the main thread through the
 * NativeCallBack queue. The text is copied and the object held, because the queued call runs after
 * Invoke has returned.
 */
#include "sdk/reply/AIHelpCallback.h"

#include "framework/log/Log.h"
#include "sdk/SecretMask.h"
#include "sdk/reply/NativeCallBack.h"
#include "sdk/reply/ProxyArguments.h"

#include <memory>
#include <string>

namespace EngineSdkConverter::SDK {

AIHelpCallback::AIHelpCallback(AIHelpEventCallback onAsyncEventReceivedCallback)
    : JavaProxy(std::string(JavaInterface)), onAsyncEventReceivedCallback(std::move(onAsyncEventReceivedCallback)) {}

void AIHelpCallback::Invoke(std::string_view method, std::span<const Java::JavaValue> args) {
    if (method != "onEvent") ThrowUnknownProxyMethod(*this, method);
    std::string jsonData(ProxyTextArgument(args, 0));
    // Held until the queued call has handed it on.
    Java::JavaObject object = ProxyObjectArgument(args, 1);
    Framework::Log::Info("AIHelp event received: {0}", SecretMask::Mask(jsonData));
    // Keeps this proxy alive until the queued call has run. It needs the proxy to be owned by a
    // shared_ptr.
    auto self = std::static_pointer_cast<AIHelpCallback>(shared_from_this());
    NativeCallBack::Enqueue([self = std::move(self), jsonData = std::move(jsonData), object = std::move(object)] {
        // Read when the action runs, so a callback replaced after the event was queued gets it.
        const AIHelpEventCallback callback = self->onAsyncEventReceivedCallback;
        if (callback) callback(jsonData, object);
    });
}

}  // namespace EngineSdkConverter::SDK
