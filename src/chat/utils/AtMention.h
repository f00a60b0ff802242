#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Lumenbay::Chat::Utils {

// Mentions in chat text, both ways. A sent text carries one placeholder per
// resolved mention, in text order; the extra lists the mentioned users in
// the same order, so the i-th placeholder stands for the i-th user.
class AtMention {
public:
    static constexpr std::string_view Placeholder = "[@]";

    struct Token {
        std::size_t offset;  // bytes
        std::size_t length;  // bytes, the "@" included
    };

    // Every "@" followed by a run of non-white-space code points, taken
    // whole, in text order.
    static std::vector<Token> Scan(std::string_view text);
    static std::string_view TextOf(std::string_view text, const Token& token) {
        return text.substr(token.offset, token.length);
    }

    // The text with each of `tokens` (ascending, from Scan) replaced by the
    // placeholder; the rest untouched.
    static std::string Pack(std::string_view text, const std::vector<Token>& tokens);
    // The i-th placeholder becomes "@" + names[i]; placeholders past the
    // names stay as they are.
    static std::string Unpack(std::string_view text, const std::vector<std::string>& names);
};

}  // namespace Lumenbay::Chat::Utils
