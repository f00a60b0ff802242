/*
 * Fills the record of one crash log line; a second SetMessage replaces the first.
 */
#include "sdk/records/crash/FirebaseCrashLogBuilder.h"

namespace EngineSdkConverter::SDK {

FirebaseCrashLogBuilder::FirebaseCrashLogBuilder() : mRecord(std::make_shared<FirebaseCrashLogType>()) {}

FirebaseCrashLogBuilder& FirebaseCrashLogBuilder::SetMessage(std::optional<std::string> message) {
    mRecord->message = std::move(message);
    return *this;
}

}  // namespace EngineSdkConverter::SDK
