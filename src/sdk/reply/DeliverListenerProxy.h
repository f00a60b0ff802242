#pragma once

#include "platform/java/JavaProxy.h"

#include <string_view>

namespace EngineSdkConverter::SDK {

// The SDK's local-delivery listener. notifyDeliver(param, callback) logs the
// delivery and calls NativeCallBack::setDeliverResultCallback at once, on the
// SDK's thread, with the text and two answers: confirm queues callback's
// onConfirm() for the main thread, cancel its onCancel(code, errorInfo).
// Without a handler the call fails back to Java and nothing is queued.
class DeliverListenerProxy : public Java::JavaProxy {
public:
    static constexpr std::string_view JavaInterface = "com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener";

    DeliverListenerProxy();

protected:
    void Invoke(std::string_view method, std::span<const Java::JavaValue> args) override;
};

}  // namespace EngineSdkConverter::SDK
