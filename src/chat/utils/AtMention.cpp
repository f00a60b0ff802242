/*
 * Finds mentions by byte offset, swaps them for placeholders and puts names back. Scan's tokens
 * feed Pack, and Unpack later pairs placeholders with names by position alone.
 */
#include "chat/utils/AtMention.h"

#include "framework/base/Utf.h"

namespace Lumenbay::Chat::Utils {

std::vector<AtMention::Token> AtMention::Scan(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = text.find('@', pos);
        if (at == std::string_view::npos) break;
        std::size_t end = at + 1;
        // DecodeUtf8 moves next past one code point, and end follows only if that wasn't white
        // space, so a token doesn't stop inside a character. In "hi @bob yo" the token has offset
        // 3 and length 4.
        for (std::size_t next = end; next < text.size();) {
            if (Framework::IsWhiteSpace(Framework::DecodeUtf8(text, next))) break;
            end = next;
        }
        if (end == at + 1) {
            pos = at + 1;
            continue;
        }
        tokens.push_back({at, end - at});
        pos = end;
    }
    return tokens;
}

std::string AtMention::Pack(std::string_view text, const std::vector<Token>& tokens) {
    std::string packed;
    packed.reserve(text.size());
    std::size_t copied = 0;
    for (const auto& token : tokens) {
        // Tokens that overlap or pass the end are skipped; the subtraction below would otherwise
        // wrap.
        if (token.offset < copied || token.offset + token.length > text.size()) continue;
        packed.append(text.substr(copied, token.offset - copied));
        packed.append(Placeholder);
        copied = token.offset + token.length;
    }
    packed.append(text.substr(copied));
    return packed;
}

std::string AtMention::Unpack(std::string_view text, const std::vector<std::string>& names) {
    std::string unpacked;
    unpacked.reserve(text.size());
    std::size_t copied = 0;
    for (const auto& name : names) {
        // Searches the source and not the output, so a name that contains the placeholder isn't
        // expanded again.
        const std::size_t at = text.find(Placeholder, copied);
        if (at == std::string_view::npos) break;
        unpacked.append(text.substr(copied, at - copied));
        unpacked.append("@").append(name);
        copied = at + Placeholder.size();
    }
    unpacked.append(text.substr(copied));
    return unpacked;
}

}  // namespace Lumenbay::Chat::Utils
