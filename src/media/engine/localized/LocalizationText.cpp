/*
 * Fills a label from the localization manager by key, with up to four parameters. Both SetText and
 * SetTextByConfig go through Show, which fetches the string, sets the label and writes the request
 * back to the fields. Refresh rebuilds the same request from those fields, and this is how waking
 * and language changes show the text again.
 */
#include "media/engine/localized/LocalizationText.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"

namespace EngineFramework {

using Framework::FrameworkManager;
using Framework::Localization::ILocalizationManager;

Framework::Localization::ILocalizationManager* LocalizationTextBase::LocalizationManager() {
    // After shutdown a manager fetched earlier is gone.
    if (!FrameworkManager::IsValid()) return nullptr;
    // Fetched on first need and kept; while none is found, each call tries again.
    if (mLocalizationManager == nullptr) mLocalizationManager = FrameworkManager::GetManager<ILocalizationManager>();
    return mLocalizationManager;
}

void LocalizationTextBase::Awake() {
    if (!mLabel) {
        // The rich-text component only takes a label of its kind.
        Engine::UI::Label* found = GetComponent<Engine::UI::Label>();
        // A label of the wrong kind is left alone, so mLabel stays empty and Show does nothing.
        if (found != nullptr && (!mRichText || found->RichText())) mLabel = found;
    }
    mFollower.Subscribe(Framework::Event::EventHandler::Bind<&LocalizationTextBase::OnLanguageChanged>(this));
    LocalizationManager();
    if (!Key.empty()) Refresh();
}

void LocalizationTextBase::OnDestroy() { mFollower.Unsubscribe(); }

void LocalizationTextBase::Refresh() {
    if (Key.empty()) return;
    // The first empty parameter ends the list.
    int count = 0;
    // With "a", "b", "", "d" the count is 2, and "d" is not passed on.
    for (const std::string* param : {&mParam0, &mParam1, &mParam2, &mParam3}) {
        if (param->empty()) break;
        ++count;
    }
    // Show rewrites the fields these come from, so it is given views of local copies.
    const std::string key = Key;
    const std::string package = PackageName;
    const std::string asset = AssetName;
    const Text params[kMaxParams] = {mParam0, mParam1, mParam2, mParam3};
    // The config form needs both names; if either is empty, the basic dictionary is used.
    Show(!package.empty() && !asset.empty(), package, asset, key, params, count);
}

void LocalizationTextBase::Show(bool byConfig, Text package, Text asset, Text key, const Text (&params)[kMaxParams],
                                int count) {
    Engine::UI::Label* label = mLabel.Get();
    // Returns before any field is written, so a request made without a label is not remembered.
    if (label == nullptr) return;
    // Copied first: the parameters may be views of the fields written below.
    std::string values[kMaxParams];
    // For example, SetText(key, mParam1) puts the old mParam1 into mParam0 and then clears
    // mParam1; without the copy, the view would read a changed field.
    for (int i = 0; i < count; ++i) values[i] = params[i];
    const std::string keyText(key);
    const bool basic = !byConfig;
    PackageName = byConfig ? std::string(package) : std::string();
    AssetName = byConfig ? std::string(asset) : std::string();

    std::string text;
    // Without a manager the text stays empty and the label is blanked, but the key and parameters
    // are still stored for a later Refresh.
    if (ILocalizationManager* localization = LocalizationManager()) {
        const std::string& p = PackageName;
        const std::string& a = AssetName;
        const std::string* v = values;
        // Picks the overload by parameter count, as each count has its own signature. Callers pass
        // 0 to 4, so the default case is four.
        switch (count) {
            case 0: text = basic ? localization->GetString(keyText) : localization->GetStringByConfig(p, a, keyText); break;
            case 1:
                text = basic ? localization->GetString(keyText, v[0]) : localization->GetStringByConfig(p, a, keyText, v[0]);
                break;
            case 2:
                text = basic ? localization->GetString(keyText, v[0], v[1])
                             : localization->GetStringByConfig(p, a, keyText, v[0], v[1]);
                break;
            case 3:
                text = basic ? localization->GetString(keyText, v[0], v[1], v[2])
                             : localization->GetStringByConfig(p, a, keyText, v[0], v[1], v[2]);
                break;
            default:
                text = basic ? localization->GetString(keyText, v[0], v[1], v[2], v[3])
                             : localization->GetStringByConfig(p, a, keyText, v[0], v[1], v[2], v[3]);
                break;
        }
    }
    label->SetText(std::move(text));
    std::string* fields[kMaxParams] = {&mParam0, &mParam1, &mParam2, &mParam3};
    // Slots past the count are cleared, so a Refresh can't pick up parameters of an earlier
    // request. With a count of 2, mParam2 and mParam3 become empty.
    for (int i = 0; i < kMaxParams; ++i) *fields[i] = i < count ? std::move(values[i]) : std::string();
    Key = keyText;
}

// The slots left out of the braces become empty views, and the count keeps Show from reading them.
void LocalizationTextBase::SetText(Text key) { Show(false, {}, {}, key, {}, 0); }
void LocalizationTextBase::SetText(Text key, Text param) { Show(false, {}, {}, key, {param}, 1); }
void LocalizationTextBase::SetText(Text key, Text param0, Text param1) { Show(false, {}, {}, key, {param0, param1}, 2); }
void LocalizationTextBase::SetText(Text key, Text param0, Text param1, Text param2) {
    Show(false, {}, {}, key, {param0, param1, param2}, 3);
}
void LocalizationTextBase::SetText(Text key, Text param0, Text param1, Text param2, Text param3) {
    Show(false, {}, {}, key, {param0, param1, param2, param3}, 4);
}

// The names are stored along with the key, so a later Refresh reads from the same config.
void LocalizationTextBase::SetTextByConfig(Text packageName, Text assetName, Text key) {
    Show(true, packageName, assetName, key, {}, 0);
}
void LocalizationTextBase::SetTextByConfig(Text packageName, Text assetName, Text key, Text param) {
    Show(true, packageName, assetName, key, {param}, 1);
}
void LocalizationTextBase::SetTextByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1) {
    Show(true, packageName, assetName, key, {param0, param1}, 2);
}
void LocalizationTextBase::SetTextByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                           Text param2) {
    Show(true, packageName, assetName, key, {param0, param1, param2}, 3);
}
void LocalizationTextBase::SetTextByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                           Text param2, Text param3) {
    Show(true, packageName, assetName, key, {param0, param1, param2, param3}, 4);
}

}  // namespace EngineFramework
