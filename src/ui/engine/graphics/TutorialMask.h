#pragma once

#include "platform/engine/math/Rect.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/ui/graphics/MaskableGraphic.h"
#include "platform/ui/events/RaycastFilter.h"
#include "platform/ui/layout/RectTransform.h"

namespace EngineFramework {

// A dimming panel with a rectangular hole that can shrink onto a target:
// the pointer passes through the target's rectangle and is caught
// everywhere else. Laid out centred on its parent's origin, so the parent's
// local coordinates are its own.
class TutorialMask final : public Engine::UI::MaskableGraphic, public Engine::UI::ICanvasRaycastFilter {
public:
    // A hole of that size centred on a screen point.
    void SetHeightLightField(float centerX, float centerY, float width, float height);
    // A hole over the target's rectangle.
    void SetHeightLightTarget(Engine::UI::RectTransform* target);
    void SetPlayAnim(bool value) noexcept { mIsPlayAnim = value; }
    void SetSpeed(float value) noexcept { mSpeed = value; }
    const Engine::Rect& TargetRect() const noexcept { return mTargetRect; }
    const Engine::Rect& CurrentRect() const noexcept { return mCurrentRect; }

    // The hole's step toward its target, run every frame.
    void Update() override;
    // True catches the pointer.
    bool IsRaycastLocationValid(const Engine::Vector2& screenPoint, Engine::Camera* eventCamera) override;

    static void Register();

protected:
    void Awake() override;
    void OnPopulateMesh(Engine::UI::VertexHelper& vh) override;

private:
    void SetBorder(const Engine::Vector2& position, float width, float height);

    float mMaskWidth = 0;
    float mMaskHeight = 0;
    Engine::Rect mTargetRect;
    Engine::Rect mCurrentRect;
    bool mIsPlayAnim = false;
    float mSpeed = 15;
    Engine::WeakRef<Engine::UI::RectTransform> mParent;
};

}  // namespace EngineFramework
