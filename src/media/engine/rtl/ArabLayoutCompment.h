#pragma once

#include "media/engine/rtl/ArabLayoutStyle.h"
#include "media/localization/ILocalizationManager.h"
#include "platform/engine/object/Behaviour.h"

namespace EngineFramework {

// Mirrors its element horizontally when it wakes in Arabic. Each step is its
// own inverse, so running the steps twice restores the layout.
class ArabLayoutCompment final : public Engine::Behaviour {
public:
    // The steps of every component on this object and its active
    // descendants, whatever the language.
    void PreviewLayout();
    // The same steps again: undoes PreviewLayout.
    void ResetLayout();

    ArabLayoutStyle mLayoutStyle = ArabLayoutStyle::None;

protected:
    void Awake() override;

private:
    void RefreshLayout();
    void RefreshTree();

    Framework::Localization::ILocalizationManager* mLocalizationManager = nullptr;
};

}  // namespace EngineFramework
