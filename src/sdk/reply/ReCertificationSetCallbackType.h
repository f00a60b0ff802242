#pragma once

#include "sdk/reply/TextListenerProxy.h"

#include <string_view>

namespace EngineSdkConverter::SDK {

// The outcome of a repeated certification, as CertificationSetCallbackType.
class ReCertificationSetCallbackType : public TextListenerProxy {
public:
    static constexpr std::string_view JavaInterface =
        "com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface$Result";

    explicit ReCertificationSetCallbackType(TextCallback callback = {});
};

}  // namespace EngineSdkConverter::SDK
