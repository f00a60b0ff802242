#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds the record of an account binding. The phone number has no setter;
// callers that need it write the field.
class BindEventBuilder {
public:
    struct BindEvent {
        std::optional<std::string> loginType;
        std::optional<std::string> userId;
        std::optional<std::string> phoneNumber;

        nlohmann::ordered_json ToJson() const;
    };

    BindEventBuilder();

    BindEventBuilder& SetLoginType(std::optional<std::string> type);
    BindEventBuilder& SetUserId(std::optional<std::string> userId);
    std::shared_ptr<BindEvent> Build() const { return mRecord; }

private:
    std::shared_ptr<BindEvent> mRecord;
};

}  // namespace EngineSdkConverter::SDK
