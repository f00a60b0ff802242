/*
 * Turns a language into its name and builds per-language asset names from it.
 */
#include "media/localization/Language.h"

#include "platform/engine/services/app/SystemLanguage.h"

#include <string>

namespace Framework::Localization {

// The numbers are the engine's device-language numbers, so the names are its names.
static_assert(static_cast<int>(Language::Unknown) + 1 == Engine::kSystemLanguageCount);
// With the count above, this pins Hindi, the last real language, to the engine's number.
static_assert(static_cast<int>(Language::Hindi) == static_cast<int>(Engine::SystemLanguage::Hindi));

std::string_view EnumName(Language language) noexcept {
    const auto index = static_cast<std::int32_t>(language);
    if (index < 0 || index >= Engine::kSystemLanguageCount) return {};
    return Engine::SystemLanguageName(static_cast<Engine::SystemLanguage>(index));
}

std::string LocalizedAssetName(std::string_view assetName, Language language) {
    std::string name(EnumName(language));
    // Only numbers outside the list get here; -1 turns "menu.png" into "menu_-1.png".
    if (name.empty()) name = std::to_string(static_cast<std::int32_t>(language));
    std::string result(assetName);
    const std::size_t dot = assetName.rfind('.');
    // With English "a.b.txt" becomes "a.b_English.txt", and "menu" becomes "menu_English".
    result.insert(dot == std::string_view::npos ? result.size() : dot, "_" + name);
    return result;
}

}  // namespace Framework::Localization
