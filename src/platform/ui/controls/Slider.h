#pragma once

#include "framework/base/Delegate.h"
#include "platform/ui/UIBehaviour.h"

#include <cstdint>

namespace Engine::UI {

// A bar that shows a value between its minimum and maximum; nothing draws it.
class Slider final : public UIBehaviour {
public:
    // Where the bar grows from.
    enum class Direction : std::int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Direction GetDirection() const noexcept { return mDirection; }
    void SetDirection(Direction value) noexcept { mDirection = value; }
    float Value() const noexcept { return mValue; }
    // Kept inside [MinValue, MaxValue]; a change is raised with the new value.
    void SetValue(float value);
    Framework::MulticastDelegate<void(float)>& OnValueChanged() noexcept { return mOnValueChanged; }
    float MinValue() const noexcept { return mMinValue; }
    float MaxValue() const noexcept { return mMaxValue; }

    static void Register();

private:
    float mMinValue = 0;
    float mMaxValue = 1;
    float mValue = 0;
    Direction mDirection = Direction::LeftToRight;
    Framework::MulticastDelegate<void(float)> mOnValueChanged;
};

}  // namespace Engine::UI
