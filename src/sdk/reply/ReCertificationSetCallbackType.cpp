/*
 * Hands the text of onSuccess and onFail alike to one callback, without the method name.
 */
#include "sdk/reply/ReCertificationSetCallbackType.h"

namespace EngineSdkConverter::SDK {

ReCertificationSetCallbackType::ReCertificationSetCallbackType(TextCallback callback)
    : TextListenerProxy(std::string(JavaInterface), {"onSuccess", "onFail"}, std::move(callback)) {}

}  // namespace EngineSdkConverter::SDK
