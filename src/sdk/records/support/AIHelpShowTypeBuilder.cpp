/*
 * Fills a shared record of two optional texts through chained setters and writes it as JSON.
 */
#include "sdk/records/support/AIHelpShowTypeBuilder.h"

#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

nlohmann::ordered_json AIHelpShowTypeBuilder::AIHelpShowType::ToJson() const {
    return RecordJson::Object({{"entranceId", entranceId}, {"welcomeMsg", welcomeMsg}});
}

// Created here so that Build returns a record, with both texts empty, even when no setter ran.
AIHelpShowTypeBuilder::AIHelpShowTypeBuilder() : mRecord(std::make_shared<AIHelpShowType>()) {}

AIHelpShowTypeBuilder& AIHelpShowTypeBuilder::SetEntranceId(std::optional<std::string> entranceId) {
    mRecord->entranceId = std::move(entranceId);
    return *this;
}

// None removes a message set before.
AIHelpShowTypeBuilder& AIHelpShowTypeBuilder::SetWelcomeMsg(std::optional<std::string> welcomeMsg) {
    mRecord->welcomeMsg = std::move(welcomeMsg);
    return *this;
}

}  // namespace EngineSdkConverter::SDK
