#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/ui/UIBehaviour.h"

#include <cstdint>

namespace Engine::UI {

enum class ScaleMode : std::int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// Gives the root canvas on its object its scale: a constant one, or the
// screen against a reference resolution, width and height matched by a
// blend in log space (0: width, 1: height).
class CanvasScaler final : public UIBehaviour {
public:
    ScaleMode UIScaleMode() const noexcept { return mUIScaleMode; }
    void SetUIScaleMode(ScaleMode value);
    float ScaleFactor() const noexcept { return mScaleFactor; }
    void SetScaleFactor(float value);
    const Vector2& ReferenceResolution() const noexcept { return mReferenceResolution; }
    void SetReferenceResolution(const Vector2& value);
    float MatchWidthOrHeight() const noexcept { return mMatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float value);

    // The scale for a screen of that size.
    float ScaleFor(const Vector2& screen) const;
    // Applies it to the canvas.
    void Handle();

    static void Register();

protected:
    void OnEnable() override { Handle(); }

private:
    ScaleMode mUIScaleMode = ScaleMode::ConstantPixelSize;
    float mScaleFactor = 1;
    Vector2 mReferenceResolution{800, 600};
    float mMatchWidthOrHeight = 0;
};

}  // namespace Engine::UI
