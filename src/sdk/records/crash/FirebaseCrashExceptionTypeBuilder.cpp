/*
 * Collects an exception's name, message and stack trace as plain texts and writes them as JSON. No
 * exception object is needed, so the caller supplies all three.
 */
#include "sdk/records/crash/FirebaseCrashExceptionTypeBuilder.h"

#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

nlohmann::ordered_json FirebaseCrashExceptionTypeBuilder::FirebaseCrashExceptionType::ToJson() const {
    // Unset parts stay in as null: a name "E" alone gives
    // {"name":"E","message":null,"stackTrace":null}.
    return RecordJson::Object({{"name", name}, {"message", message}, {"stackTrace", stackTrace}});
}

FirebaseCrashExceptionTypeBuilder::FirebaseCrashExceptionTypeBuilder()
    : mRecord(std::make_shared<FirebaseCrashExceptionType>()) {}

FirebaseCrashExceptionTypeBuilder& FirebaseCrashExceptionTypeBuilder::SetName(std::optional<std::string> name) {
    mRecord->name = std::move(name);
    return *this;
}

FirebaseCrashExceptionTypeBuilder& FirebaseCrashExceptionTypeBuilder::SetMessage(std::optional<std::string> message) {
    mRecord->message = std::move(message);
    return *this;
}

FirebaseCrashExceptionTypeBuilder& FirebaseCrashExceptionTypeBuilder::SetStackTrace(
    std::optional<std::string> stackTrace) {
    // Replaces the whole trace; a second call does not append to the first.
    mRecord->stackTrace = std::move(stackTrace);
    return *this;
}

}  // namespace EngineSdkConverter::SDK
