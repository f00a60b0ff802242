#pragma once

#include "framework/event/IEventManager.h"
#include "media/localization/ILocalizationManager.h"

#include <optional>
#include <string>
#include <string_view>

namespace EngineFramework {

// What the localised components share: their handler on the language-change
// event and the per-language form of their asset names.
class LanguageFollower {
public:
    using Handler = Framework::Event::EventHandler;

    LanguageFollower() = default;
    LanguageFollower(const LanguageFollower&) = delete;
    LanguageFollower& operator=(const LanguageFollower&) = delete;

    // Subscribes `handler` when there is an event manager.
    void Subscribe(Handler handler);
    // Only while the registry is valid: at shutdown the event manager goes
    // with its handlers.
    void Unsubscribe();

    // The asset name of the current language; none without a localisation
    // manager or while the registry is not valid.
    static std::optional<std::string> PerLanguage(Framework::Localization::ILocalizationManager* localization,
                                                  std::string_view assetName);

private:
    Handler mHandler;
    bool mSubscribed = false;
};

}  // namespace EngineFramework
