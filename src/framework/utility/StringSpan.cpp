#include "framework/utility/StringSpan.h"

#include "framework/base/Utf.h"

#include <cstddef>
#include <string>

namespace Framework::Utility {
namespace {

// The UTF-8 form of a separator; at most four bytes, so it stays in the
// string's inline buffer.
std::string Encode(char32_t separator) {
    std::string bytes;
    AppendUtf8(bytes, separator);
    return bytes;
}

// Bytes of the character starting at `pos`; an ill-formed sequence counts as
// one character of the bytes the decoder consumes for it.
std::size_t CharLength(std::string_view text, std::size_t pos) noexcept {
    std::size_t next = pos;
    DecodeUtf8(text, next);
    return next - pos;
}

}  // namespace

int StringSpan::GetSplitCount(std::string_view str, char32_t separator, bool ignoreEmpty) {
    int count = 0;
    for (std::string_view part; GetNextSplit(str, part, separator, ignoreEmpty);) ++count;
    return count;
}

bool StringSpan::GetNextSplit(std::string_view& leftStr, std::string_view& part, char32_t separator,
                              bool ignoreEmpty) {
    const std::string sep = Encode(separator);
    while (!leftStr.empty()) {
        const std::size_t at = leftStr.find(sep);
        if (at == std::string_view::npos) {
            part = leftStr;
            leftStr = {};
            return true;
        }
        if (at > 0) {
            part = leftStr.substr(0, at);
            leftStr.remove_prefix(at + sep.size());
            return true;
        }
        leftStr.remove_prefix(sep.size());
        if (!ignoreEmpty) {
            part = {};
            return true;
        }
    }
    part = {};
    return false;
}

bool StringSpan::WildcardMatch(std::string_view text, std::string_view pattern) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t t = 0, p = 0;
    // Where the last star sits in the pattern, and how much text it swallows.
    std::size_t star = kNone, starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starText = t;
            continue;
        }
        if (p < pattern.size()) {
            const std::size_t length = CharLength(text, t);
            if (pattern[p] == '?') {
                t += length;
                ++p;
                continue;
            }
            if (pattern.compare(p, CharLength(pattern, p), text.substr(t, length)) == 0) {
                t += length;
                p += length;
                continue;
            }
        }
        if (star == kNone) return false;
        starText += CharLength(text, starText);
        t = starText;
        p = star + 1;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace Framework::Utility
