#pragma once

#include <string>
#include <string_view>

namespace EngineSdkConverter::SDK {

// Hides secrets in texts bound for a log. A text that is a JSON document has
// the values of its secret members (tokens, passwords, secrets, verification
// and author codes, at any depth) replaced by "***", also inside JSON
// documents carried in its strings (a reply's "result" holds the login
// record as JSON text). A document nested too deeply to read, or carried
// too many levels down, or one that cannot be read, is hidden whole. Any other text, and a document
// without secrets, is returned unchanged.
class SecretMask {
public:
    static constexpr std::string_view kMask = "***";

    static std::string Mask(std::string_view text);
    // Whether a JSON member of this name holds a secret.
    static bool IsSecretName(std::string_view name);
};

}  // namespace EngineSdkConverter::SDK
