/*
 * Fills one account-binding record and writes it as JSON. The setters change that record in place,
 * so a pointer taken from Build earlier sees later changes too.
 */
#include "sdk/records/BindEventBuilder.h"

#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

nlohmann::ordered_json BindEventBuilder::BindEvent::ToJson() const {
    // Setting only the user id "7" gives {"loginType":null,"userId":"7","phoneNumber":null}.
    return RecordJson::Object({{"loginType", loginType}, {"userId", userId}, {"phoneNumber", phoneNumber}});
}

BindEventBuilder::BindEventBuilder() : mRecord(std::make_shared<BindEvent>()) {}

BindEventBuilder& BindEventBuilder::SetLoginType(std::optional<std::string> type) {
    mRecord->loginType = std::move(type);
    return *this;
}

BindEventBuilder& BindEventBuilder::SetUserId(std::optional<std::string> userId) {
    mRecord->userId = std::move(userId);
    return *this;
}

}  // namespace EngineSdkConverter::SDK
