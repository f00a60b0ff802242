/*
 * Clamps the slider's value to its range, tells listeners only when the clamped value differs, and
 * registers the type's fields.
 */
#include "platform/ui/controls/Slider.h"

#include "platform/engine/scene/Field.h"

#include <algorithm>

namespace Engine::UI {

void Slider::SetValue(float value) {
    // std::clamp needs ordered bounds, so a range of 5 to 3 is treated as 5 to 5.
    const float clamped = std::clamp(value, mMinValue, std::max(mMinValue, mMaxValue));
    if (clamped == mValue) return;
    mValue = clamped;
    mOnValueChanged.Invoke(mValue);
}

void Slider::Register() {
    Framework::RegisterType<Slider, UIBehaviour>("Engine.UI.Slider")
        .AddField(Engine::Field<&Slider::mMinValue>("minValue"))
        .AddField(Engine::Field<&Slider::mMaxValue>("maxValue"))
        .AddField(Engine::Field<&Slider::mValue>("value"))
        .AddField(Engine::Field<&Slider::mDirection>("direction"));
}

}  // namespace Engine::UI
