#pragma once

#include "media/engine/SoundPlayerBase.h"
#include "media/engine/localized/LanguageFollower.h"

#include <string_view>

namespace EngineFramework {

// Plays the current language's form of a sound; a sound still playing at a
// language change starts again in the new language.
class LocalizationAudio final : public SoundPlayerBase {
public:
    // Nothing before waking.
    void Play();
    void Play(std::string_view assetName);
    void Play(std::string_view packageName, std::string_view assetName);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // False when no package holds the asset's current form.
    bool ResolvePackage(std::string_view assetName);
    void StartSound();
    void OnLanguageChanged(Framework::Object*, Framework::Event::IEventArgs&);

    LanguageFollower mFollower;
};

}  // namespace EngineFramework
