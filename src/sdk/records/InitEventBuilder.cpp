/*
 * Fills the start-up record and writes it as JSON, with the callback's place kept but never its
 * content.
 */
#include "sdk/records/InitEventBuilder.h"

#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

nlohmann::ordered_json InitEventBuilder::InitEvent::ToJson() const {
    nlohmann::ordered_json json = RecordJson::Object({{"serverURL", serverURL}});
    // Added after Object so that it follows serverURL in the ordered output.
    json["autoLogoutCallback"] = nullptr;
    return json;
}

InitEventBuilder::InitEventBuilder() : mRecord(std::make_shared<InitEvent>()) {}

InitEventBuilder& InitEventBuilder::SetServerURL(std::optional<std::string> url) {
    mRecord->serverURL = std::move(url);
    return *this;
}

}  // namespace EngineSdkConverter::SDK
