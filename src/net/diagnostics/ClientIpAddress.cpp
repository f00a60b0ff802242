/*
 * Turns the JSON answer of an IP lookup into a typed value and picks the address out of it.
 * FromJson parses without exceptions and gives none as soon as a member has the wrong type, so a
 * caller gets a whole answer or nothing. ExternalIp then decides whether that answer counts as a
 * success.
 */
#include "net/diagnostics/ClientIpAddress.h"

#include <nlohmann/json.hpp>

namespace NetworkDiagnostics {

namespace {

using nlohmann::json;

// A text member; a member of another type makes the whole answer unreadable.
bool ReadText(const json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    // An absent or null member is no error: `out` keeps its empty default.
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<ClientIpAddress> ClientIpAddress::FromJson(std::string_view text) {
    // With exceptions turned off, bad text gives a discarded value, tested on the next line.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    ClientIpAddress answer;
    if (const auto code = root.find("code"); code != root.end() && !code->is_null()) {
        if (code->is_number_integer()) {
            answer.Code = code->get<std::int64_t>();
        } else if (code->is_number_unsigned() && code->get<std::uint64_t>() <= INT64_MAX) {
            answer.Code = static_cast<std::int64_t>(code->get<std::uint64_t>());
        } else {
            return std::nullopt;
        }
    }
    if (!ReadText(root, "detail", answer.Detail)) return std::nullopt;
    if (const auto data = root.find("data"); data != root.end() && !data->is_null()) {
        if (!data->is_object()) return std::nullopt;
        ClientIpAddressData d;
        if (!ReadText(*data, "ip", d.Ip) || !ReadText(*data, "country", d.Country) ||
            !ReadText(*data, "province", d.Province) || !ReadText(*data, "city", d.City) ||
            !ReadText(*data, "district", d.District) || !ReadText(*data, "adcode", d.AdCode)) {
            return std::nullopt;
        }
        answer.Data = std::move(d);
    }
    return answer;
}

// When "data" is present without "ip", this gives an empty string, not none.
std::optional<std::string> ClientIpAddress::ExternalIp() const {
    // Success without data counts as no address.
    if (Code != 0 || !Data) return std::nullopt;
    return Data->Ip;
}

}  // namespace NetworkDiagnostics
