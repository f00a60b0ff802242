#include "media/localization/Language.h"

#include <array>
#include <string>

namespace Framework::Localization {

namespace {

constexpr std::array<std::string_view, 44> kNames{
    "Afrikaans", "Arabic",    "Basque",    "Belarusian", "Bulgarian",     "Catalan",       "Chinese",
    "Czech",     "Danish",    "Dutch",     "English",    "Estonian",      "Faroese",       "Finnish",
    "French",    "German",    "Greek",     "Hebrew",     "Hungarian",     "Icelandic",     "Indonesian",
    "Italian",   "Japanese",  "Korean",    "Latvian",    "Lithuanian",    "Norwegian",     "Polish",
    "Portuguese", "Romanian", "Russian",   "SerboCroatian", "Slovak",     "Slovenian",     "Spanish",
    "Swedish",   "Thai",      "Turkish",   "Ukrainian",  "Vietnamese",    "ChineseSimplified",
    "ChineseTraditional", "Hindi", "Unknown",
};

}  // namespace

std::string_view EnumName(Language language) noexcept {
    const auto index = static_cast<std::int32_t>(language);
    if (index < 0 || index >= static_cast<std::int32_t>(kNames.size())) return {};
    return kNames[static_cast<std::size_t>(index)];
}


std::string LocalizedAssetName(std::string_view assetName, Language language) {
    std::string name(EnumName(language));
    if (name.empty()) name = std::to_string(static_cast<std::int32_t>(language));
    std::string result(assetName);
    const std::size_t dot = assetName.rfind('.');
    result.insert(dot == std::string_view::npos ? result.size() : dot, "_" + name);
    return result;
}

}  // namespace Framework::Localization
