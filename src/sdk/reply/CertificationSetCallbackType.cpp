/*
 * Sets up the text listener with two methods that share one callback.
 */
#include "sdk/reply/CertificationSetCallbackType.h"

namespace EngineSdkConverter::SDK {

CertificationSetCallbackType::CertificationSetCallbackType(TextCallback callback)
    : TextListenerProxy(std::string(JavaInterface), {"onSuccess", "onFail"}, std::move(callback)) {}

}  // namespace EngineSdkConverter::SDK
