/*
 * Holds one crash identifier record that the builder hands out without copying it. Every Build
 * call on a builder returns the same object.
 */
#pragma once

#include "sdk/records/crash/IdentifierType.h"

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds the user identifier of the crash reports.
class FirebaseCrashUserIdentifierBuilder {
public:
    // Adds no members; ToJson comes from the base.
    struct FirebaseCrashUserIdentifierType : IdentifierType {};

    FirebaseCrashUserIdentifierBuilder();

    FirebaseCrashUserIdentifierBuilder& SetIdentifier(std::optional<std::string> identifier);
    std::shared_ptr<FirebaseCrashUserIdentifierType> Build() const { return mRecord; }

private:
    std::shared_ptr<FirebaseCrashUserIdentifierType> mRecord;
};

}  // namespace EngineSdkConverter::SDK
