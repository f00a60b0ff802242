/*
 * Picks the early text table by the current language, loads it from a built-in resource and parses
 * it from JSON. Reload fills the shared static holder and Ins hands it out. While nothing is
 * stored, each call to Ins loads and parses the resource again, so code that reads many texts
 * should run after Reload or keep the pointer it got.
 */
#include "launch/text/InLoadingLanguageHelper.h"

#include "framework/log/Log.h"
#include "framework/module/FrameworkManager.h"
#include "framework/utility/Json.h"
#include "framework/utility/Text.h"
#include "media/localization/ILocalizationManager.h"
#include "media/localization/Language.h"
#include "platform/engine/services/storage/BuiltinResources.h"

#include <atomic>

namespace Corvel {

using Framework::Localization::Language;

std::shared_ptr<InLoadingLanguageHelper> InLoadingLanguageHelper::_ins;

InLoadingLanguageHelper::InLoadingLanguageHelper() { Load(); }

std::shared_ptr<InLoadingLanguageHelper> InLoadingLanguageHelper::Ins() {
    if (_ins) return _ins;
    return std::make_shared<InLoadingLanguageHelper>();
}

void InLoadingLanguageHelper::Reload() {
    if (_ins) {
        // Refilled in place, so code that kept a pointer from Ins sees the new texts too.
        _ins->Load();
    } else {
        _ins = std::make_shared<InLoadingLanguageHelper>();
    }
}

void InLoadingLanguageHelper::Clear() { _ins.reset(); }

void InLoadingLanguageHelper::Load() {
    Language language = Language::English;
    // Without a localisation manager the language stays English.
    if (auto* manager = Framework::FrameworkManager::GetManager<Framework::Localization::ILocalizationManager>()) {
        language = manager->CurrentLanguage();
    }
    auto asset = Engine::BuiltinResources::LoadTextAsset(
        Framework::Utility::Text::Format("Config/{0}", Framework::Localization::EnumName(language)));
    if (!asset) {
        asset = Engine::BuiltinResources::LoadTextAsset(
            Framework::Utility::Text::Format("Config/{0}", Framework::Localization::EnumName(Language::English)));
    }
    if (!asset) {
        // Every lookup then gives its key; said once, not on every read.
        static std::atomic<bool> told{false};
        if (!told.exchange(true)) {
            Framework::Log::Error("InLoadingLanguageHelper: no in-loading text table, not even Config/English.");
        }
        // An empty table replaces the earlier one, so a failed reload leaves no texts of the
        // previous language behind.
        _languageConfigs = LanguageConfigs();
        return;
    }
    _languageConfigs = Framework::Utility::Json::ToObject<LanguageConfigs>(asset->Text());
}

}  // namespace Corvel
