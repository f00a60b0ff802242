#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "sdk/SecretMask.h"
#include "sdk/reply/NativeCallBack.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// A reply text of the SDK, as the receiver splits it and as it is masked for
// the log: the split takes the text apart at its first semicolon or refuses
// it; masking is stable and leaves no secret member readable, also inside
// documents carried in strings.
namespace {

using EngineSdkConverter::SDK::NativeCallBack;
using EngineSdkConverter::SDK::SecretMask;
using Json = nlohmann::ordered_json;

constexpr int kMaxEmbedding = 4;

bool LooksLikeDocument(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n\r\f\v");
    return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

Json Parsed(std::string_view text) {
    return Json::parse(Framework::SanitizeUtf8(text), nullptr, false);
}

void CheckNoSecret(const Json& node, int embedding) {
    if (node.is_object()) {
        for (const auto& [name, value] : node.items()) {
            if (SecretMask::IsSecretName(name) && !value.is_null() && value != std::string(SecretMask::kMask)) std::abort();
            CheckNoSecret(value, embedding);
        }
    } else if (node.is_array()) {
        for (const auto& item : node) CheckNoSecret(item, embedding);
    } else if (node.is_string()) {
        const std::string& text = node.get_ref<const std::string&>();
        if (!LooksLikeDocument(text)) return;
        if (embedding >= kMaxEmbedding) std::abort();  // should have been hidden whole
        const Json inner = Parsed(text);
        if (!inner.is_discarded()) CheckNoSecret(inner, embedding + 1);
    }
}

void CheckSplit(std::string_view text) {
    const std::size_t semicolon = text.find(';');
    try {
        const std::string_view method = NativeCallBack::getMethodFromResult(text);
        const std::string_view data = NativeCallBack::getDataFromResult(text);
        if (semicolon == std::string_view::npos) std::abort();
        if (method.find(';') != std::string_view::npos) std::abort();
        if (std::string(method) + ";" + std::string(data) != text) std::abort();
    } catch (const Framework::ArgumentOutOfRangeException&) {
        if (semicolon != std::string_view::npos) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckSplit(text);

    const std::string masked = SecretMask::Mask(text);
    if (SecretMask::Mask(masked) != masked) std::abort();
    if (LooksLikeDocument(masked)) {
        const Json document = Parsed(masked);
        if (!document.is_discarded()) CheckNoSecret(document, 0);
    }
    return 0;
}
