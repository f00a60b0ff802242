/*
 * Works out a scale and hands it to the canvas on the same object, which then refreshes itself.
 * Enabling and each setter go through Handle, so a new setting applies at once. A changed screen
 * size counts from the next Handle.
 */
#include "platform/ui/layout/CanvasScaler.h"

#include "platform/engine/scene/Field.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/ui/layout/Canvas.h"
#include "platform/ui/UIJson.h"

#include <cmath>

namespace Engine::UI {

float CanvasScaler::ScaleFor(const Vector2& screen) const {
    if (mUIScaleMode == ScaleMode::ConstantPixelSize) return mScaleFactor;
    // For 1600 by 600 against 800 by 600 the logs are 1 and 0: a match of 0 gives scale 2, 1 gives
    // 1, and 0.5 gives about 1.41. The logs need positive sizes on both sides.
    const float logWidth = std::log2(screen.x / mReferenceResolution.x);
    const float logHeight = std::log2(screen.y / mReferenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * mMatchWidthOrHeight);
}

void CanvasScaler::Handle() {
    Canvas* canvas = GetComponent<Canvas>();
    // The scale of a nested canvas would not be applied, as Refresh acts on roots only.
    if (canvas == nullptr || !canvas->IsRootCanvas()) return;
    canvas->SetScaleFactor(
        ScaleFor({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}));
}

void CanvasScaler::SetUIScaleMode(ScaleMode value) {
    mUIScaleMode = value;
    Handle();
}
void CanvasScaler::SetScaleFactor(float value) {
    mScaleFactor = value;
    Handle();
}
void CanvasScaler::SetReferenceResolution(const Vector2& value) {
    mReferenceResolution = value;
    Handle();
}
void CanvasScaler::SetMatchWidthOrHeight(float value) {
    mMatchWidthOrHeight = value;
    Handle();
}

void CanvasScaler::Register() {
    Framework::RegisterType<CanvasScaler, UIBehaviour>("Engine.UI.CanvasScaler")
        .AddField(Field<&CanvasScaler::mUIScaleMode>("uiScaleMode"))
        .AddField(Field<&CanvasScaler::mScaleFactor>("scaleFactor"))
        .AddField(Field<&CanvasScaler::mReferenceResolution>("referenceResolution"))
        .AddField(Field<&CanvasScaler::mMatchWidthOrHeight>("matchWidthOrHeight"));
}

}  // namespace Engine::UI
