/*
 * Declares a chained builder for a crash log record, whose message field comes from the base type.
 */
#pragma once

#include "sdk/records/crash/MessageType.h"

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds a line for the crash reports' log.
class FirebaseCrashLogBuilder {
public:
    struct FirebaseCrashLogType : MessageType {};

    FirebaseCrashLogBuilder();

    FirebaseCrashLogBuilder& SetMessage(std::optional<std::string> message);
    // Never null, as the constructor makes the record; the message may still be unset.
    std::shared_ptr<FirebaseCrashLogType> Build() const { return mRecord; }

private:
    std::shared_ptr<FirebaseCrashLogType> mRecord;
};

}  // namespace EngineSdkConverter::SDK
