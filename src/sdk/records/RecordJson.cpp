/*
 * Turns optional texts into JSON members and JSON into text, mending UTF-8 on the way.
 */
#include "sdk/records/RecordJson.h"

#include "framework/base/Utf.h"

namespace EngineSdkConverter::SDK {

nlohmann::ordered_json RecordJson::Text(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    return Mended(*text);
}

nlohmann::ordered_json RecordJson::Object(std::initializer_list<Member> members) {
    // Starts as an object so that an empty member list gives {} and not null.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : members) object[std::string(name)] = Text(value);
    return object;
}

std::string RecordJson::Dump(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string RecordJson::Mended(std::string_view text) {
    if (Framework::IsValidUtf8(text)) return std::string(text);
    return Framework::SanitizeUtf8(text);
}

}  // namespace EngineSdkConverter::SDK
