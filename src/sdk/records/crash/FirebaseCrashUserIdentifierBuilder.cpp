/*
 * Fills the record that carries the crash reports' user identifier. The setter works in place, and
 * passing nullopt unsets an identifier given before.
 */
#include "sdk/records/crash/FirebaseCrashUserIdentifierBuilder.h"

namespace EngineSdkConverter::SDK {

FirebaseCrashUserIdentifierBuilder::FirebaseCrashUserIdentifierBuilder()
    : mRecord(std::make_shared<FirebaseCrashUserIdentifierType>()) {}

FirebaseCrashUserIdentifierBuilder& FirebaseCrashUserIdentifierBuilder::SetIdentifier(
    std::optional<std::string> identifier) {
    mRecord->identifier = std::move(identifier);
    return *this;
}

}  // namespace EngineSdkConverter::SDK
