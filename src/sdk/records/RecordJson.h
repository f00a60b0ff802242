#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace EngineSdkConverter::SDK {

// How the request records become the JSON texts that cross the bridge:
// members in field order, an unset text as null, ill-formed UTF-8 replaced
// by U+FFFD rather than refused.
class RecordJson {
public:
    using Member = std::pair<std::string_view, const std::optional<std::string>&>;

    RecordJson() = delete;

    static nlohmann::ordered_json Text(const std::optional<std::string>& text);
    // An object of the given members, in the given order.
    static nlohmann::ordered_json Object(std::initializer_list<Member> members);
    // Compact JSON text; never throws for the content of the texts.
    static std::string Dump(const nlohmann::ordered_json& json);
    // A text as valid UTF-8, copied only when it needs mending.
    static std::string Mended(std::string_view text);
};

}  // namespace EngineSdkConverter::SDK
