/*
 * Converts between UTF-8 and UTF-16, and measures, checks and trims UTF-8 text. One decoder does
 * the reading: callers loop while their position is inside the text, and since each call moves
 * past at least one byte, the loops end on ill-formed input too. Bad sequences come out as U+FFFD
 * rather than as an error, so a caller that must tell them apart has to compare the bytes
 * consumed.
 */
#include "framework/base/Utf.h"

namespace Framework {

// `pos` must be less than text.size(), because the lead byte is read unchecked. The lead gives the
// length and the top bits, and each further byte adds six: E2 82 AC starts at 2, becomes 0x82,
// then 0x20AC, the euro sign.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;  // overlong
        if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;  // overlong
        if (lead == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
        // Stray continuation bytes, C0, C1 and F5 upwards cannot start a sequence, so just the one
        // byte is skipped.
        ++pos;
        return kReplacementCharacter;
    }
    std::size_t i = pos + 1;
    for (int k = 1; k < length; ++k, ++i) {
        const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        if (i >= text.size() || byte(i) < min || byte(i) > max) {
            // Stops on the offending byte without consuming it, so the next call decodes it
            // afresh: E2 82 41 gives U+FFFD and then "A".
            pos = i;
            return kReplacementCharacter;
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    pos = i;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Runs before the length is chosen, so the replacement is itself written as three bytes, EF BF
    // BD.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t Utf16Length(std::string_view utf8) noexcept {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) units += DecodeUtf8(utf8, pos) >= 0x10000 ? 2 : 1;
    return units;
}

std::size_t CodePointCount(std::string_view utf8) noexcept {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < utf8.size(); ++count) DecodeUtf8(utf8, pos);
    return count;
}

// With `units` 1 and a text that starts with a four-byte character, `seen` jumps from 0 to 2 and
// the result is 4.
std::size_t Utf8OffsetOfUtf16(std::string_view utf8, std::size_t units) noexcept {
    std::size_t pos = 0, seen = 0;
    while (pos < utf8.size() && seen < units) seen += DecodeUtf8(utf8, pos) >= 0x10000 ? 2 : 1;
    return pos;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: no sequence yields more units than the bytes it takes.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = DecodeUtf8(utf8, pos);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the top ten bits give D83D, the low ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // Undoes the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

std::string SanitizeUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) AppendUtf8(out, DecodeUtf8(utf8, pos));
    return out;
}

bool IsValidUtf8(std::string_view utf8) noexcept {
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t start = pos;
        // A real U+FFFD in the text decodes to the same value, so only its own three bytes tell it
        // from a replaced sequence.
        if (DecodeUtf8(utf8, pos) == kReplacementCharacter &&
            utf8.substr(start, pos - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

namespace {
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
}  // namespace

std::string_view Trim(std::string_view text) noexcept {
    const auto first = text.find_first_not_of(kWhiteSpace);
    // An empty view at the end of `text`, still pointing into its buffer.
    if (first == std::string_view::npos) return text.substr(text.size());
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

bool IsWhiteSpace(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool IsEmptyOrWhiteSpace(std::string_view utf8) noexcept {
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (!IsWhiteSpace(DecodeUtf8(utf8, pos))) return false;
    }
    return true;
}

}  // namespace Framework
