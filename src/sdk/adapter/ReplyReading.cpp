/*
 * Turns the SDK's text replies into checked values. ParseObject yields an object or none, and
 * ReadEnvelope takes that result, reads "code" through MemberText and ParseInt32, and reports a
 * malformed reply as a negative code, not as an exception.
 */
#include "sdk/adapter/ReplyReading.h"

#include "framework/log/Log.h"

#include <charconv>

namespace Framework::Extensions::ReplyReading {

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

}  // namespace

bool IsBlank(std::string_view text) noexcept { return text.find_first_not_of(kWhiteSpace) == std::string_view::npos; }

std::optional<nlohmann::json> ParseObject(std::string_view text) {
    // The false argument turns parse exceptions off; bad input gives a discarded value, which the
    // next line turns into none.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

std::string ValueText(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string MemberText(const nlohmann::json& object, const char* name) { return ValueText(object.at(name)); }

std::optional<std::int32_t> ParseInt32(std::string_view text) noexcept {
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return std::nullopt;
    // At least one character is not white space here, so the trimmed text is not empty and front()
    // below is valid.
    text = text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
    // from_chars takes a minus sign but no plus.
    if (text.front() == '+') {
        // A digit must follow the plus, or "+-5" would be read as -5. " +12 " is trimmed to "+12",
        // then read as 12.
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping short of the end counts as failure, so "12abc" and "1.0" give none.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Envelope ReadEnvelope(const std::optional<nlohmann::json>& reply) {
    Envelope envelope;
    if (!reply || !reply->contains("code")) {
        envelope.code = -1;
        return envelope;
    }
    // Going through text lets 0 and "0" count alike. A null code becomes the text "null", which is
    // no integer and gives -2.
    const auto code = ParseInt32(MemberText(*reply, "code"));
    if (!code) {
        envelope.code = -2;
        return envelope;
    }
    if (*code != 0) {
        envelope.code = *code;
        if (reply->contains("error")) envelope.error = MemberText(*reply, "error");
        return envelope;
    }
    if (!reply->contains("result")) {
        envelope.code = -3;
        return envelope;
    }
    // Copied as it stands, with no check of its type; even a JSON null counts as present.
    envelope.result = reply->at("result");
    return envelope;
}

void LogReadError(const std::exception& error) {
    if (const auto* syntax = dynamic_cast<const nlohmann::json::parse_error*>(&error)) {
        Log::Error("The SDK record is not JSON (byte {0}).", static_cast<std::uint64_t>(syntax->byte));
        return;
    }
    Log::Exception(error);
}

}  // namespace Framework::Extensions::ReplyReading
