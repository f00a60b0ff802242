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

// Parts that make any member secret wherever they appear in its name,
// payment proofs and card numbers among them.
constexpr std::array<std::string_view, 9> kSecretParts = {"token",   "password",  "passwd",       "secret",    "credential",
                                                          "receipt", "signature", "purchasedata", "cardnumber"};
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

// Where a document that starts at text[begin] ('{' or '[') ends, read with
// strings skipped; npos when it runs to the end of the text unclosed.
struct Span {
    std::size_t end = std::string_view::npos;
    bool tooDeep = false;
    // Only a quoted member name can name a secret.
    bool quoted = false;
};

Span SpanAt(std::string_view text, std::size_t begin) {
    Span span;
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = begin; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
            span.quoted = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxNesting) span.tooDeep = true;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) {
                span.end = i + 1;
                return span;
            }
        }
    }
    return span;
}

// Whether the text carries anything that may be a document with members.
bool MayHoldDocument(std::string_view text) {
    const std::size_t open = text.find_first_of("{[");
    return open != std::string_view::npos && text.find('"', open) != std::string_view::npos;
}

std::optional<std::string> MaskText(std::string_view text, int embedding);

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
        if (!MayHoldDocument(text)) return false;
        if (embedding >= kMaxEmbedding) {
            node = SecretMask::kMask;
            return true;
        }
        if (std::optional<std::string> inner = MaskText(text, embedding + 1)) {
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

// The masked form of one closed document, none when it has no secrets, or
// the mask when it cannot be read.
std::optional<std::string> MaskDocument(std::string_view text, int embedding) {
    // Ill-formed UTF-8 would fail the parse and leave secrets readable.
    const std::string mended = Framework::IsValidUtf8(text) ? std::string(text) : Framework::SanitizeUtf8(text);
    DuplicateMembers duplicates;
    // Member order is kept so that a masked line reads like the original.
    Json document = Json::parse(mended, std::ref(duplicates), false);
    if (document.is_discarded()) return std::string(SecretMask::kMask);
    const bool masked = MaskNode(document, embedding);
    if (!masked && !duplicates.Found()) return std::nullopt;
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Documents anywhere in a text ("Type: {...}", "[12:00:00][Error]:... {...}")
// are masked in place and the rest is left as written. A bracketed part that
// is no document but holds a quote, or one cut off, may still hold a secret
// in plain sight: it is hidden; one without quotes ("[Error]") cannot name a
// member and stays readable.
std::optional<std::string> MaskText(std::string_view text, int embedding) {
    std::string out;
    bool changed = false;
    std::size_t copied = 0;
    std::size_t at = text.find_first_of("{[");
    while (at != std::string_view::npos) {
        const Span span = SpanAt(text, at);
        const std::size_t end = span.end == std::string_view::npos ? text.size() : span.end;
        std::optional<std::string> replacement;
        if (span.tooDeep) {
            replacement = std::string(SecretMask::kMask);
        } else if (span.quoted) {
            replacement = span.end == std::string_view::npos
                              ? std::string(SecretMask::kMask)
                              : MaskDocument(text.substr(at, end - at), embedding);
        }
        if (replacement) {
            out.append(text.substr(copied, at - copied));
            out.append(*replacement);
            copied = end;
            changed = true;
        }
        at = end < text.size() ? text.find_first_of("{[", end) : std::string_view::npos;
    }
    if (!changed) return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

}  // namespace

bool SecretMask::IsSecretName(std::string_view name) {
    const std::string key = Normalise(name);
    if (std::find(kSecretNames.begin(), kSecretNames.end(), key) != kSecretNames.end()) return true;
    return std::any_of(kSecretParts.begin(), kSecretParts.end(),
                       [&](std::string_view part) { return key.find(part) != std::string::npos; });
}

std::string SecretMask::Mask(std::string_view text) {
    std::optional<std::string> masked = MaskText(text, 0);
    return masked ? std::move(*masked) : std::string(text);
}

}  // namespace EngineSdkConverter::SDK
