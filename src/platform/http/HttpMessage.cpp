#include "platform/http/HttpMessage.h"

#include "framework/base/Utf.h"

#include <string_view>

namespace Http {

std::string BodyText(std::span<const std::uint8_t> body) {
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (Framework::IsValidUtf8(text)) return std::string(text);
    return Framework::SanitizeUtf8(text);
}

}  // namespace Http
