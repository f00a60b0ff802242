#pragma once

#include <cstdint>
#include <string_view>

namespace Engine {

// The engine's device-language list; names and numbers are what the game's
// per-language resources are named after.
enum class SystemLanguage : std::int32_t {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Hindi = 42,
    Unknown = 43,
};

inline constexpr int kSystemLanguageCount = 44;

// "English" for English; "Unknown" for a number outside the list.
std::string_view SystemLanguageName(SystemLanguage language) noexcept;

// The language of a POSIX locale name such as "pt_BR.UTF-8" or "zh_TW";
// "C" and "POSIX" are English, anything unrecognised is Unknown.
SystemLanguage SystemLanguageFromLocale(std::string_view locale) noexcept;

}  // namespace Engine
