/*
 * Sets up the text listener with its Java interface and onSuccess as its one method.
 */
#include "sdk/reply/CertificationInfoChangedCallbackType.h"

namespace EngineSdkConverter::SDK {

CertificationInfoChangedCallbackType::CertificationInfoChangedCallbackType(TextCallback callback)
    : TextListenerProxy(std::string(JavaInterface), {"onSuccess"}, std::move(callback)) {}

}  // namespace EngineSdkConverter::SDK
