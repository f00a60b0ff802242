/*
 * Declares a chained builder around one shared key and value record.
 */
#pragma once

#include "sdk/records/crash/KeyValueType.h"

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds a custom key of the crash reports.
class FirebaseCrashCustomKeyBuilder {
public:
    // Adds nothing to its base, but as a type of its own it cannot be confused with another
    // KeyValueType record.
    struct FirebaseCrashCustomKeyType : KeyValueType {};

    FirebaseCrashCustomKeyBuilder();

    FirebaseCrashCustomKeyBuilder& SetKey(std::optional<std::string> key);
    FirebaseCrashCustomKeyBuilder& SetValue(std::optional<std::string> value);
    // Shares the record; use a new builder for each key that must be kept.
    std::shared_ptr<FirebaseCrashCustomKeyType> Build() const { return mRecord; }

private:
    std::shared_ptr<FirebaseCrashCustomKeyType> mRecord;
};

}  // namespace EngineSdkConverter::SDK
