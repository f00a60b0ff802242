/*
 * Collects five optional texts about a user in one shared record and writes them as JSON. Each
 * setter moves its argument into the record and returns the builder for chaining, so the order of
 * the calls doesn't matter and the last call for a field wins.
 */
#include "sdk/records/support/AIHelpSetLoginUserInfoTypeBuilder.h"

#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

// The key texts are separate from the member names: renaming a member leaves the JSON unchanged.
nlohmann::ordered_json AIHelpSetLoginUserInfoTypeBuilder::AIHelpSetLoginUserInfoType::ToJson() const {
    return RecordJson::Object({{"userId", userId},
                               {"serverId", serverId},
                               {"userName", userName},
                               {"customData", customData},
                               {"tag", tag}});
}

// The record exists from construction on, so setters and Build have an object even when nothing
// was set.
AIHelpSetLoginUserInfoTypeBuilder::AIHelpSetLoginUserInfoTypeBuilder()
    : mRecord(std::make_shared<AIHelpSetLoginUserInfoType>()) {}

// Passing none clears an id set earlier.
AIHelpSetLoginUserInfoTypeBuilder& AIHelpSetLoginUserInfoTypeBuilder::SetUserId(std::optional<std::string> userId) {
    mRecord->userId = std::move(userId);
    return *this;
}

AIHelpSetLoginUserInfoTypeBuilder& AIHelpSetLoginUserInfoTypeBuilder::SetServerId(std::optional<std::string> serverId) {
    mRecord->serverId = std::move(serverId);
    return *this;
}

AIHelpSetLoginUserInfoTypeBuilder& AIHelpSetLoginUserInfoTypeBuilder::SetUserName(std::optional<std::string> userName) {
    mRecord->userName = std::move(userName);
    return *this;
}

AIHelpSetLoginUserInfoTypeBuilder& AIHelpSetLoginUserInfoTypeBuilder::SetCustomData(
    std::optional<std::string> customData) {
    mRecord->customData = std::move(customData);
    return *this;
}

AIHelpSetLoginUserInfoTypeBuilder& AIHelpSetLoginUserInfoTypeBuilder::SetTag(std::optional<std::string> tag) {
    mRecord->tag = std::move(tag);
    return *this;
}

}  // namespace EngineSdkConverter::SDK
