/*
 * Declares the exception record and its chained builder, which hold one record between them.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds the crash report of one caught exception.
class FirebaseCrashExceptionTypeBuilder {
public:
    // Holds copies of the texts, so the record does not depend on the exception's lifetime.
    struct FirebaseCrashExceptionType {
        std::optional<std::string> name;
        std::optional<std::string> message;
        std::optional<std::string> stackTrace;

        nlohmann::ordered_json ToJson() const;
    };

    FirebaseCrashExceptionTypeBuilder();

    FirebaseCrashExceptionTypeBuilder& SetName(std::optional<std::string> name);
    FirebaseCrashExceptionTypeBuilder& SetMessage(std::optional<std::string> message);
    FirebaseCrashExceptionTypeBuilder& SetStackTrace(std::optional<std::string> stackTrace);
    // Hands out the builder's own record, so setters called afterwards still change a report
    // already taken.
    std::shared_ptr<FirebaseCrashExceptionType> Build() const { return mRecord; }

private:
    std::shared_ptr<FirebaseCrashExceptionType> mRecord;
};

}  // namespace EngineSdkConverter::SDK
