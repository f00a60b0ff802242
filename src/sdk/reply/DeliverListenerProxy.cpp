/*
 * Answers the SDK's delivery call by running the handler directly and giving it two functions to
 * reply with. Those functions don't call Java themselves: each queues its call on NativeCallBack,
 * whose Update makes it later. They hold the Java answer object, so the handler may store them and
 * reply after Invoke has returned.
 */
#include "sdk/reply/DeliverListenerProxy.h"

#include "framework/base/Exceptions.h"
#include "framework/log/Log.h"
#include "platform/java/IJavaObject.h"
#include "sdk/SecretMask.h"
#include "sdk/reply/NativeCallBack.h"
#include "sdk/reply/ProxyArguments.h"

#include <array>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

namespace {

// None becomes a default JavaValue, while an empty text is still passed as a text.
Java::JavaValue ToJava(const std::optional<std::string>& text) {
    return text ? Java::JavaValue(*text) : Java::JavaValue();
}

// Turns a view into owned text, as the caller's buffer may be gone when the queue runs.
std::optional<std::string> Copy(std::optional<std::string_view> text) {
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

DeliverListenerProxy::DeliverListenerProxy() : JavaProxy(std::string(JavaInterface)) {}

void DeliverListenerProxy::Invoke(std::string_view method, std::span<const Java::JavaValue> args) {
    if (method != "notifyDeliver") ThrowUnknownProxyMethod(*this, method);
    const std::string_view param = ProxyTextArgument(args, 0);
    // The SDK's answer object; held until the queued answers have used it.
    const Java::JavaObject answer = ProxyObjectArgument(args, 1);
    Framework::Log::Info("Event received: {0}", SecretMask::Mask(param));
    // Get returns a copy, so the handler runs without the lock and may itself replace the slot.
    const DeliverResultCallback handler = NativeCallBack::setDeliverResultCallback.Get();
    if (!handler) throw Framework::InvalidOperationException("No local-delivery handler is set.");

    const ConfirmAction confirm = [answer] {
        NativeCallBack::Enqueue([answer] {
            if (answer) answer->Call("onConfirm");
        });
    };
    const CancelAction cancel = [answer](std::optional<std::string_view> code,
                                         std::optional<std::string_view> errorInfo) {
        NativeCallBack::Enqueue([answer, code = Copy(code), errorInfo = Copy(errorInfo)] {
            if (!answer) return;
            // Positional: the code goes first, then the error information.
            const std::array<Java::JavaValue, 2> texts = {ToJava(code), ToJava(errorInfo)};
            answer->Call("onCancel", texts);
        });
    };
    handler(param, confirm, cancel);
}

}  // namespace EngineSdkConverter::SDK
