#pragma once

#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

// A bar that shows a value between its minimum and maximum; nothing draws it.
class Slider final : public UIBehaviour {
public:
    float Value() const noexcept { return mValue; }
    // Kept inside [MinValue, MaxValue].
    void SetValue(float value) noexcept;
    float MinValue() const noexcept { return mMinValue; }
    float MaxValue() const noexcept { return mMaxValue; }

    static void Register();

private:
    float mMinValue = 0;
    float mMaxValue = 1;
    float mValue = 0;
};

}  // namespace Engine::UI
