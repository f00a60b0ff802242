/*
 * Ties a component to the language-change event and turns asset names into their per-language
 * form. One handler is held at a time: a second Subscribe is ignored until Unsubscribe has run.
 */
#include "media/engine/localized/LanguageFollower.h"

#include "framework/module/FrameworkManager.h"
#include "media/localization/LanguageChangeEventArgs.h"

namespace EngineFramework {

using Framework::FrameworkManager;
using Framework::Event::IEventManager;
using Framework::Localization::LanguageChangeEventArgs;

void LanguageFollower::Subscribe(Handler handler) {
    IEventManager* events = FrameworkManager::GetManager<IEventManager>();
    if (events == nullptr || mSubscribed) return;
    events->Subscribe(LanguageChangeEventArgs::EventId(), handler);
    // Kept because Unsubscribe has to hand the same handler back to the event manager.
    mHandler = handler;
    mSubscribed = true;
}

void LanguageFollower::Unsubscribe() {
    if (!mSubscribed) return;
    // Cleared before the registry check, so the follower counts as unsubscribed even when the
    // event manager can no longer be reached.
    mSubscribed = false;
    if (!FrameworkManager::IsValid()) return;
    if (IEventManager* events = FrameworkManager::GetManager<IEventManager>()) {
        events->Unsubscribe(LanguageChangeEventArgs::EventId(), mHandler);
    }
}

std::optional<std::string> LanguageFollower::PerLanguage(
    Framework::Localization::ILocalizationManager* localization, std::string_view assetName) {
    // After shutdown a manager fetched earlier is gone.
    if (localization == nullptr || !FrameworkManager::IsValid()) return std::nullopt;
    return Framework::Localization::LocalizedAssetName(assetName, localization->CurrentLanguage());
}

}  // namespace EngineFramework
