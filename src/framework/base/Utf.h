#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Framework {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Decodes the code point at `pos` and advances past it. An ill-formed
// sequence yields U+FFFD and advances past its longest valid prefix (at
// least one byte), as the Unicode standard recommends.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) noexcept;

// Appends `codePoint` as UTF-8; surrogates and values past U+10FFFF become
// U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// Length in UTF-16 code units, the unit of the original 16-bit strings.
std::size_t Utf16Length(std::string_view utf8) noexcept;

// Number of code points.
std::size_t CodePointCount(std::string_view utf8) noexcept;

// Byte offset of the UTF-16 unit offset `units` (clamped to the text); an
// offset inside a surrogate pair moves past the pair.
std::size_t Utf8OffsetOfUtf16(std::string_view utf8, std::size_t units) noexcept;

std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The text without the ASCII white space at either end: space, tab, line
// feed, vertical tab, form feed and carriage return, what the invariant
// number reader skips. Other bytes, non-ASCII spaces included, stay.
std::string_view Trim(std::string_view text) noexcept;

// The code points of the Unicode White_Space property.
bool IsWhiteSpace(char32_t codePoint) noexcept;

// True when the text is empty or holds only Unicode white space (the
// no-break and ideographic spaces included), as "not set" is told apart from
// a value in texts that people type. An ill-formed sequence is no white space.
bool IsEmptyOrWhiteSpace(std::string_view utf8) noexcept;

// The text with every ill-formed sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view utf8);
bool IsValidUtf8(std::string_view utf8) noexcept;

}  // namespace Framework
