/*
 * Declares a chained builder around one shared record of optional texts. Build neither copies nor
 * resets the record, so a setter called after Build also changes what earlier callers received.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// Builds the user description that customer support shows its agents.
class AIHelpSetLoginUserInfoTypeBuilder {
public:
    // A member that was not set stays empty, which differs from one set to "".
    struct AIHelpSetLoginUserInfoType {
        std::optional<std::string> userId;
        std::optional<std::string> serverId;
        std::optional<std::string> userName;
        std::optional<std::string> customData;
        std::optional<std::string> tag;

        nlohmann::ordered_json ToJson() const;
    };

    AIHelpSetLoginUserInfoTypeBuilder();

    AIHelpSetLoginUserInfoTypeBuilder& SetUserId(std::optional<std::string> userId);
    AIHelpSetLoginUserInfoTypeBuilder& SetServerId(std::optional<std::string> serverId);
    AIHelpSetLoginUserInfoTypeBuilder& SetUserName(std::optional<std::string> userName);
    AIHelpSetLoginUserInfoTypeBuilder& SetCustomData(std::optional<std::string> customData);
    AIHelpSetLoginUserInfoTypeBuilder& SetTag(std::optional<std::string> tag);
    // Use a new builder for an independent record.
    std::shared_ptr<AIHelpSetLoginUserInfoType> Build() const { return mRecord; }

private:
    // Copying the builder copies this pointer only, so both builders then fill the same record.
    std::shared_ptr<AIHelpSetLoginUserInfoType> mRecord;
};

}  // namespace EngineSdkConverter::SDK
