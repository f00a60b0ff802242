#pragma once

#include "platform/java/JavaProxy.h"
#include "sdk/SdkCallbacks.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace EngineSdkConverter::SDK {

// A listener whose methods each carry one text: every call queues `callback`
// (read on the main thread, when set) with the text for the main thread.
class TextListenerProxy : public Java::JavaProxy {
public:
    TextCallback callback;

protected:
    TextListenerProxy(std::string interfaceName, std::initializer_list<std::string_view> methods,
                      TextCallback callback);

    void Invoke(std::string_view method, std::span<const Java::JavaValue> args) override;

private:
    std::vector<std::string> mMethods;
};

}  // namespace EngineSdkConverter::SDK
