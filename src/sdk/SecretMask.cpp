#include "sdk/SecretMask.h"

#include "framework/base/Utf.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace EngineSdkConverter::SDK {

namespace {

using Json = nlohmann::ordered_json;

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
// Whole names of one-time codes, the login record's own secrets and the
// like; a "countryCode" or a "changePwdCount" is no secret.
constexpr std::array<std::string_view, 17> kSecretNames = {
    "code",     "verifycode", "verificationcode", "smscode",  "authcode", "authorizationcode",
    "captcha",  "captchacode", "otp",             "otpcode",  "pin",      "pincode",
    "pwd",      "userpwd",    "authorcode",       "authinfo", "usercode"};

// Arrays and objects within one document; deeper ones are not read at all.
constexpr std::size_t kMaxNesting = 64;
// Documents carried in strings of documents, such as a login record in a
// reply's "result"; one nested deeper is hidden whole.
constexpr int kMaxEmbedding = 4;

bool LooksLikeDocument(std::string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    return first != text.end() && (*first == '{' || *first == '[');
}

// Counted outside strings, so that the parser and the walk below never
// recurse past the limit.
bool NestedDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return true;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::optional<std::string> MaskDocument(std::string_view text, int embedding);

bool MaskNode(Json& node, int embedding) {
    bool masked = false;
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (SecretMask::IsSecretName(it.key()) && !it.value().is_null()) {
                it.value() = SecretMask::kMask;
                masked = true;
            } else {
                masked = MaskNode(it.value(), embedding) || masked;
            }
        }
    } else if (node.is_array()) {
        for (auto& item : node) masked = MaskNode(item, embedding) || masked;
    } else if (node.is_string()) {
        const std::string& text = node.get_ref<const std::string&>();
        if (!LooksLikeDocument(text)) return false;
        if (embedding >= kMaxEmbedding) {
            node = SecretMask::kMask;
            return true;
        }
        if (std::optional<std::string> inner = MaskDocument(text, embedding + 1)) {
            node = std::move(*inner);
            masked = true;
        }
    }
    return masked;
}

// Notes whether an object names a member twice. The parser keeps only the
// last of such members, so the text as written must not be shown: an
// earlier one may hold a secret that the walk never sees.
class DuplicateMembers {
public:
    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        using Event = Json::parse_event_t;
        if (event == Event::object_start) {
            mOpen.emplace_back();
        } else if (event == Event::object_end && !mOpen.empty()) {
            mOpen.pop_back();
        } else if (event == Event::key && !mOpen.empty()) {
            mFound = !mOpen.back().insert(parsed.get<std::string>()).second || mFound;
        }
        return true;
    }
    bool Found() const noexcept { return mFound; }

private:
    std::vector<std::unordered_set<std::string>> mOpen;
    bool mFound = false;
};

// The masked text, or none when `text` is no document or has no secrets.
std::optional<std::string> MaskDocument(std::string_view text, int embedding) {
    if (!LooksLikeDocument(text)) return std::nullopt;
    if (NestedDeeperThan(text, kMaxNesting)) return std::string(SecretMask::kMask);
    // Ill-formed UTF-8 would fail the parse and leave secrets readable.
    const std::string mended = Framework::IsValidUtf8(text) ? std::string(text) : Framework::SanitizeUtf8(text);
    DuplicateMembers duplicates;
    // Member order is kept so that a masked line reads like the original.
    Json document = Json::parse(mended, std::ref(duplicates), false);
    // A cut-off or broken document cannot be walked, and may still hold a
    // secret in plain sight.
    if (document.is_discarded()) return std::string(SecretMask::kMask);
    const bool masked = MaskNode(document, embedding);
    if (!masked && !duplicates.Found()) return std::nullopt;
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

bool SecretMask::IsSecretName(std::string_view name) {
    const std::string key = Normalise(name);
    if (std::find(kSecretNames.begin(), kSecretNames.end(), key) != kSecretNames.end()) return true;
    return std::any_of(kSecretParts.begin(), kSecretParts.end(),
                       [&](std::string_view part) { return key.find(part) != std::string::npos; });
}

std::string SecretMask::Mask(std::string_view text) {
    std::optional<std::string> masked = MaskDocument(text, 0);
    return masked ? std::move(*masked) : std::string(text);
}

}  // namespace EngineSdkConverter::SDK
