#pragma once

#include "sdk/reply/TextListenerProxy.h"

#include <string_view>

namespace EngineSdkConverter::SDK {

// The outcome of a certification: onSuccess and onFail reach the same
// callback, which tells them apart by the text only.
class CertificationSetCallbackType : public TextListenerProxy {
public:
    static constexpr std::string_view JavaInterface =
        "com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface$Result";

    explicit CertificationSetCallbackType(TextCallback callback = {});
};

}  // namespace EngineSdkConverter::SDK
