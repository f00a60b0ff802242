/*
 * Makes login records whose class follows the login type. Each SetLoginType replaces the current
 * record, so changes made directly to the earlier one are not carried over.
 */
#include "sdk/records/LoginEventBuilder.h"

#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

namespace {

// The match is case-sensitive, and an unset type equals none of the three: "PhoneCode" and nullopt
// both give a plain LoginEvent.
std::shared_ptr<LoginEventBuilder::LoginEvent> NewRecord(const std::optional<std::string>& type) {
    if (type == "phoneCode") return std::make_shared<LoginEventBuilder::PhoneCodeLogin>();
    if (type == "emailCode") return std::make_shared<LoginEventBuilder::EmailCodeLogin>();
    if (type == "yidun") return std::make_shared<LoginEventBuilder::YiDunLogin>();
    return std::make_shared<LoginEventBuilder::LoginEvent>();
}

}  // namespace

nlohmann::ordered_json LoginEventBuilder::LoginEvent::ToJson() const {
    return RecordJson::Object({{"loginType", loginType}});
}

LoginEventBuilder& LoginEventBuilder::SetLoginType(std::optional<std::string> type) {
    // The type must be read here before it is moved into the record below.
    auto record = NewRecord(type);
    record->loginType = std::move(type);
    mRecord = std::move(record);
    return *this;
}

}  // namespace EngineSdkConverter::SDK
