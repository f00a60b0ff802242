#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

// How the adapter reads the SDK's one-text replies: most are JSON objects
// with "code" (a number or a text), "error" and "result", which carries its
// record as JSON text inside a JSON string.
namespace Framework::Extensions::ReplyReading {

// Null, empty or white space only.
bool IsBlank(std::string_view text) noexcept;

// The text as a JSON object; none when it is not JSON or not an object.
std::optional<nlohmann::json> ParseObject(std::string_view text);

// A member as the SDK means it: a JSON string as it is, any other value as
// its JSON text ("code": 0 reads "0"). Throws when the member is absent.
std::string MemberText(const nlohmann::json& object, const char* name);
// A value as text, by the same rule.
std::string ValueText(const nlohmann::json& value);

// A decimal 32-bit integer with an optional sign and surrounding white
// space; none for anything else, out-of-range values included.
std::optional<std::int32_t> ParseInt32(std::string_view text) noexcept;

// The envelope of login and binding replies.
struct Envelope {
    // 0, the SDK's code, or -1 (no object or no "code"), -2 ("code" is not
    // an integer), -3 (code 0 without "result").
    std::int32_t code = 0;
    nlohmann::json result;
    // The "error" member of a nonzero code, when there is one.
    std::string error;
};
Envelope ReadEnvelope(const std::optional<nlohmann::json>& reply);

// A text for an SDK record: none stays none.
inline std::optional<std::string> Owned(std::optional<std::string_view> text) {
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Logs a failure to read an SDK record without the excerpt of the input that
// a JSON syntax error carries, since records may hold tokens.
void LogReadError(const std::exception& error);

}  // namespace Framework::Extensions::ReplyReading
