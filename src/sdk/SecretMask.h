#pragma once

#include <string>
#include <string_view>

namespace EngineSdkConverter::SDK {

// Hides secrets in texts bound for a log. JSON documents anywhere in a text
// (a whole reply, or one after an exception's type name, a log line's time
// and level or a reply line's label) have the values of their secret members
// (tokens, passwords, secrets, verification and author codes, payment
// receipts, signatures and card numbers, at any depth) replaced by "***",
// also inside JSON carried in their strings; the text around them stays as
// written. A document nested too deeply to read, carried too many levels
// down, cut off, or one holding quotes that cannot be read, is hidden whole.
// Brackets without quotes ("[Error]") and documents without secrets are left
// unchanged.
class SecretMask {
public:
    static constexpr std::string_view kMask = "***";

    static std::string Mask(std::string_view text);
    // Whether a JSON member of this name holds a secret.
    static bool IsSecretName(std::string_view name);
};

}  // namespace EngineSdkConverter::SDK
