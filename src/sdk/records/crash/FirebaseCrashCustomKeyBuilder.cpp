/*
 * Fills one key and value pair for the crash reports. Both setters write to the record made in the
 * constructor, so a record already built changes with them.
 */
#include "sdk/records/crash/FirebaseCrashCustomKeyBuilder.h"

namespace EngineSdkConverter::SDK {

FirebaseCrashCustomKeyBuilder::FirebaseCrashCustomKeyBuilder()
    : mRecord(std::make_shared<FirebaseCrashCustomKeyType>()) {}

FirebaseCrashCustomKeyBuilder& FirebaseCrashCustomKeyBuilder::SetKey(std::optional<std::string> key) {
    mRecord->key = std::move(key);
    return *this;
}

FirebaseCrashCustomKeyBuilder& FirebaseCrashCustomKeyBuilder::SetValue(std::optional<std::string> value) {
    mRecord->value = std::move(value);
    return *this;
}

}  // namespace EngineSdkConverter::SDK
