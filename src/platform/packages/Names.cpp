#include "platform/packages/Names.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"

#include <string>

namespace Packages {
namespace {

// Without a Unicode database at hand, a non-ASCII code point counts as a
// letter unless it lies in a block of controls, spaces, punctuation,
// symbols, private use or specials. That keeps every separator and
// look-alike of '/', '\\' and '.' out.
bool IsNonAsciiLetter(char32_t c) noexcept {
    if (c < 0xC0) return false;                   // C1 controls, Latin-1 punctuation and symbols
    if (c == 0xD7 || c == 0xF7) return false;     // multiplication and division signs
    if (c == 0x1680 || c == 0x180E) return false;  // Ogham space, Mongolian vowel separator
    if (c >= 0x2000 && c <= 0x2BFF) return false;  // spaces, punctuation, symbols, arrows, maths, shapes
    if (c >= 0x2E00 && c <= 0x2E7F) return false;  // supplemental punctuation
    if (c >= 0x3000 && c <= 0x303F) return false;  // CJK symbols and punctuation
    if (c >= 0xD800 && c <= 0xF8FF) return false;  // surrogates, private use
    if (c >= 0xFE10 && c <= 0xFE6F) return false;  // vertical forms, small forms, compatibility forms
    if (c >= 0xFEFF && c <= 0xFF20 && !(c >= 0xFF10 && c <= 0xFF19)) return false;  // BOM, full-width punctuation
    if (c >= 0xFF3B && c <= 0xFF40) return false;
    if (c >= 0xFF5B && c <= 0xFF65) return false;
    if (c >= 0xFFF0 && c <= 0xFFFF) return false;  // specials
    if (c >= 0x1F000 && c <= 0x1FBFF) return false;  // emoji and pictographs
    if (c >= 0xE0000) return false;                // tags, variation selectors, private planes
    return c <= 0x10FFFF;
}

bool IsValidPart(std::string_view part) noexcept {
    if (part.empty() || part == "." || part == "..") return false;
    for (std::size_t pos = 0; pos < part.size();) {
        const unsigned char b = static_cast<unsigned char>(part[pos]);
        if (b < 0x80) {
            const bool ok = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '.' ||
                            b == '_' || b == '-';
            if (!ok) return false;
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t c = Framework::DecodeUtf8(part, pos);
        // An ill-formed sequence decodes as U+FFFD, which is refused; a real
        // U+FFFD in the text is refused the same way.
        if (c == Framework::kReplacementCharacter || pos == start || !IsNonAsciiLetter(c)) return false;
    }
    return true;
}

}  // namespace

bool IsValidName(std::string_view name) noexcept {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (!IsValidPart(part)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

void CheckName(std::string_view name, std::string_view place) {
    if (IsValidName(name)) return;
    std::string shown = Framework::SanitizeUtf8(name.substr(0, 80));
    throw Framework::FormatException(std::string(place) + ": invalid name \"" + shown + "\"");
}

}  // namespace Packages
