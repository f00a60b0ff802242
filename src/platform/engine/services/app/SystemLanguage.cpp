/*
 * Maps language values to English names and locale strings to language values, using constant
 * tables and no mutable state. A locale is cut into a language code and the rest; "zh" is settled
 * by the rest, other codes by a table search.
 */
#include "platform/engine/services/app/SystemLanguage.h"

#include <array>
#include <utility>

namespace Engine {
namespace {

// Indexed by the enum's value, so the order must follow the enum. "Unknown" must stay last, as it
// is also the answer for values out of range; a missing entry would leave an empty name at the
// end.
constexpr std::array<std::string_view, kSystemLanguageCount> kNames{
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish",
    "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew",
    "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian",
    "Norwegian", "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak", "Slovenian",
    "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Hindi", "Unknown",
};

using L = SystemLanguage;

// ISO 639 codes (with the retired ones some systems still report).
constexpr std::pair<std::string_view, SystemLanguage> kCodes[] = {
    {"af", L::Afrikaans}, {"ar", L::Arabic},     {"eu", L::Basque},        {"be", L::Belarusian},
    {"bg", L::Bulgarian}, {"ca", L::Catalan},    {"cs", L::Czech},         {"da", L::Danish},
    {"nl", L::Dutch},     {"en", L::English},    {"et", L::Estonian},      {"fo", L::Faroese},
    {"fi", L::Finnish},   {"fr", L::French},     {"de", L::German},        {"el", L::Greek},
    {"he", L::Hebrew},    {"iw", L::Hebrew},     {"hu", L::Hungarian},     {"is", L::Icelandic},
    {"id", L::Indonesian}, {"in", L::Indonesian}, {"it", L::Italian},      {"ja", L::Japanese},
    {"ko", L::Korean},    {"lv", L::Latvian},    {"lt", L::Lithuanian},    {"no", L::Norwegian},
    {"nb", L::Norwegian}, {"nn", L::Norwegian},  {"pl", L::Polish},        {"pt", L::Portuguese},
    {"ro", L::Romanian},  {"ru", L::Russian},    {"sh", L::SerboCroatian}, {"sr", L::SerboCroatian},
    {"hr", L::SerboCroatian}, {"bs", L::SerboCroatian}, {"sk", L::Slovak}, {"sl", L::Slovenian},
    {"es", L::Spanish},   {"sv", L::Swedish},    {"th", L::Thai},          {"tr", L::Turkish},
    {"uk", L::Ukrainian}, {"vi", L::Vietnamese}, {"hi", L::Hindi},
};

SystemLanguage Chinese(std::string_view rest) noexcept {
    // Territory or script after the code: "_TW", "_HK", "_MO" and "Hant" are
    // traditional, everything else with a qualifier simplified.
    if (rest.empty()) return L::Chinese;
    // The marks are matched anywhere in the rest and by exact case: "TW" and "Hant_HK" give
    // traditional, "CN" gives simplified.
    for (std::string_view mark : {"TW", "HK", "MO", "Hant"})
        if (rest.find(mark) != std::string_view::npos) return L::ChineseTraditional;
    return L::ChineseSimplified;
}

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) noexcept {
    const auto index = static_cast<std::int32_t>(language);
    // An enum can hold a value outside its list after a cast, so both ends are checked before
    // indexing.
    if (index < 0 || index >= kSystemLanguageCount) return kNames.back();
    return kNames[static_cast<std::size_t>(index)];
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) noexcept {
    // Drop the encoding and modifier: "de_DE.UTF-8@euro" -> "de_DE".
    locale = locale.substr(0, locale.find_first_of(".@"));
    // "C.UTF-8" is caught here as well, its encoding having just been cut off.
    if (locale == "C" || locale == "POSIX") return L::English;
    // Both separators count: "pt_BR" and "pt-BR" split into "pt" and "BR". With none, the code is
    // the whole string.
    const auto split = locale.find_first_of("_-");
    const std::string_view code = locale.substr(0, split);
    // The missing separator needs its own case: npos + 1 wraps to 0, so plain "zh" would get "zh"
    // as its rest and come out simplified instead of Chinese.
    const std::string_view rest = split == std::string_view::npos ? std::string_view{} : locale.substr(split + 1);
    if (code == "zh") return Chinese(rest);
    for (const auto& [known, language] : kCodes)
        if (code == known) return language;
    // Also the result for an empty locale and for codes in capitals, since the table comparison is
    // exact.
    return L::Unknown;
}

}  // namespace Engine
