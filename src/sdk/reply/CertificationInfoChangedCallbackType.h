#pragma once

#include "sdk/reply/TextListenerProxy.h"

#include <string_view>

namespace EngineSdkConverter::SDK {

// Told when the real-name certification information changes (onSuccess).
class CertificationInfoChangedCallbackType : public TextListenerProxy {
public:
    static constexpr std::string_view JavaInterface =
        "com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface$SurveyInfoChanged";

    explicit CertificationInfoChangedCallbackType(TextCallback callback = {});
};

}  // namespace EngineSdkConverter::SDK
