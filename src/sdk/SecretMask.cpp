#include "sdk/SecretMask.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>

namespace EngineSdkConverter::SDK {

namespace {

// Lower case without separators, so "access_token", "Access-Token" and
// "accessToken" read alike.
std::string Normalise(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const unsigned char c : name) {
        if (c == '_' || c == '-' || c == '.' || c == ' ') continue;
        out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

// Parts that make any member secret wherever they appear in its name.
constexpr std::array<std::string_view, 5> kSecretParts = {"token", "password", "passwd", "secret", "credential"};
// Whole names of one-time codes and the like; a "countryCode" is no secret.
constexpr std::array<std::string_view, 13> kSecretNames = {
    "code", "verifycode", "verificationcode", "smscode", "authcode", "authorizationcode", "captcha",
    "captchacode", "otp", "otpcode", "pin", "pincode", "pwd"};

bool MaskMembers(nlohmann::ordered_json& node) {
    bool masked = false;
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (SecretMask::IsSecretName(it.key()) && !it.value().is_null()) {
                it.value() = SecretMask::kMask;
                masked = true;
            } else {
                masked = MaskMembers(it.value()) || masked;
            }
        }
    } else if (node.is_array()) {
        for (auto& item : node) masked = MaskMembers(item) || masked;
    }
    return masked;
}

}  // namespace

bool SecretMask::IsSecretName(std::string_view name) {
    const std::string key = Normalise(name);
    if (std::find(kSecretNames.begin(), kSecretNames.end(), key) != kSecretNames.end()) return true;
    return std::any_of(kSecretParts.begin(), kSecretParts.end(),
                       [&](std::string_view part) { return key.find(part) != std::string::npos; });
}

std::string SecretMask::Mask(std::string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    if (first == text.end() || (*first != '{' && *first != '[')) return std::string(text);
    // Member order is kept so that a masked line reads like the original.
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
    if (document.is_discarded()) return std::string(text);
    if (!MaskMembers(document)) return std::string(text);
    return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace EngineSdkConverter::SDK
