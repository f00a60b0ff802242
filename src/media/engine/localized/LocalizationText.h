/*
 * Declares the shared label component and its two concrete kinds, which differ only in the flag
 * given to the base constructor. The public fields double as the last request: setters overwrite
 * them and Refresh replays them, so what they hold decides what appears after a language change.
 */
#pragma once

#include "media/engine/localized/LanguageFollower.h"
#include "media/localization/ILocalizationManager.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/ui/graphics/Graphic.h"

#include <string>
#include <string_view>

namespace EngineFramework {

// A label showing a dictionary string by key with up to four parameters,
// shown again in the new language after every change.
class LocalizationTextBase : public Engine::Behaviour {
public:
    using Text = std::string_view;

    // Clears PackageName and AssetName, so later refreshes also use the basic dictionary.
    void SetText(Text key);
    void SetText(Text key, Text param);
    void SetText(Text key, Text param0, Text param1);
    void SetText(Text key, Text param0, Text param1, Text param2);
    void SetText(Text key, Text param0, Text param1, Text param2, Text param3);
    // Stores both names; a refresh returns to this config only while neither is empty.
    void SetTextByConfig(Text packageName, Text assetName, Text key);
    void SetTextByConfig(Text packageName, Text assetName, Text key, Text param);
    void SetTextByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1);
    void SetTextByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1, Text param2);
    void SetTextByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1, Text param2,
                         Text param3);
    const std::string& GetKey() const noexcept { return Key; }

    Engine::UI::Label* Label() const { return mLabel.Get(); }

    // May be set beforehand; Awake searches for a label only when this is empty.
    Engine::WeakRef<Engine::UI::Label> mLabel;
    std::string PackageName;
    std::string AssetName;
    // While empty, waking and language changes leave the label untouched.
    std::string Key;
    // Used in order up to the first empty one when the text is refreshed.
    std::string mParam0;
    std::string mParam1;
    std::string mParam2;
    std::string mParam3;

protected:
    explicit LocalizationTextBase(bool richText) : mRichText(richText) {}

    void Awake() override;
    void OnDestroy() override;

private:
    // Show's array size and its clearing loop depend on this, as do the four fields above.
    static constexpr int kMaxParams = 4;

    Framework::Localization::ILocalizationManager* LocalizationManager();
    void Refresh();
    // The event's arguments aren't needed, because the manager is asked for the string again.
    void OnLanguageChanged(Framework::Object*, Framework::Event::IEventArgs&) { Refresh(); }
    // Without `byConfig` the basic dictionary is read and the names cleared.
    void Show(bool byConfig, Text package, Text asset, Text key, const Text (&params)[kMaxParams], int count);

    // Read it through LocalizationManager(), which returns null once the registry is no longer
    // valid.
    Framework::Localization::ILocalizationManager* mLocalizationManager = nullptr;
    LanguageFollower mFollower;
    // When true, Awake accepts only a label that reports itself as rich text.
    const bool mRichText;
};

// Over the engine UI's text label.
class LocalizationText final : public LocalizationTextBase {
public:
    LocalizationText() : LocalizationTextBase(false) {}
};

// Over the rich-text kind of label.
class LocalizationRichText final : public LocalizationTextBase {
public:
    LocalizationRichText() : LocalizationTextBase(true) {}
};

}  // namespace EngineFramework
