#pragma once

#include "platform/java/JavaProxy.h"
#include "sdk/SdkCallbacks.h"

#include <string_view>

namespace EngineSdkConverter::SDK {

// The customer-support event listener: onEvent(jsonData, object) logs the
// event and queues onAsyncEventReceivedCallback (read on the main thread,
// when set) with the text and the Java object that came with it.
class AIHelpCallback : public Java::JavaProxy {
public:
    static constexpr std::string_view JavaInterface =
        "com.corvel.sdk.sdk_inter_layer.interfaces.RegisterAiHelpAsyncEventListener";

    explicit AIHelpCallback(AIHelpEventCallback onAsyncEventReceivedCallback = {});

    AIHelpEventCallback onAsyncEventReceivedCallback;

protected:
    void Invoke(std::string_view method, std::span<const Java::JavaValue> args) override;
};

}  // namespace EngineSdkConverter::SDK
