/*
 * Draws a panel with a rectangular hole and decides which pointer positions it catches. The
 * highlight setters turn a screen point or a target into a rectangle in the parent's local space
 * and pass it to SetBorder; Update then moves the drawn hole toward it, and OnPopulateMesh builds
 * the frame from the current hole. Drawing uses mCurrentRect, while pointer tests use mTargetRect.
 */
#include "ui/engine/graphics/TutorialMask.h"

#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/layout/CameraConversions.h"
#include "platform/ui/graphics/VertexHelper.h"
#include "ui/engine/UIManagerExtension.h"

#include <algorithm>
#include <cmath>

namespace EngineFramework {

using Engine::UI::RectTransform;

// Panel size and parent are read once, so later resizing or reparenting is not followed. Without a
// parent the highlight setters do nothing.
void TutorialMask::Awake() {
    if (const RectTransform* rect = GetRectTransform()) {
        mMaskWidth = rect->Rect().width;
        mMaskHeight = rect->Rect().height;
    }
    const Engine::Transform* parent = GetTransform().Parent();
    mParent = parent ? RectTransform::Of(*parent) : nullptr;
}

void TutorialMask::SetBorder(const Engine::Vector2& position, float width, float height) {
    mTargetRect = {position.x - width / 2, position.y - height / 2, width, height};
    // An animated hole starts as large as the whole panel and shrinks from there. The choice is
    // made here, so SetPlayAnim has to come before the highlight call.
    mCurrentRect = mIsPlayAnim ? Engine::Rect{-mMaskWidth / 2, -mMaskHeight / 2, mMaskWidth, mMaskHeight} : mTargetRect;
    SetVerticesDirty();
}

void TutorialMask::SetHeightLightField(float centerX, float centerY, float width, float height) {
    const RectTransform* parent = mParent.Get();
    if (parent == nullptr) return;
    const Engine::Camera* camera = UIManagerExtension::GetUICamera(nullptr);
    SetBorder(Engine::UI::ScreenPointToLocalPointInRectangle(*parent, {centerX, centerY}, camera), width, height);
}

// The target's position and size are read once; if it moves, this has to be called again.
void TutorialMask::SetHeightLightTarget(RectTransform* target) {
    const RectTransform* parent = mParent.Get();
    if (target == nullptr || parent == nullptr) return;
    const Engine::Camera* camera = UIManagerExtension::GetUICamera(nullptr);
    const Engine::Vector2 screen = Engine::UI::WorldToScreenPoint(camera, target->GetTransform().Position());
    const Engine::Rect size = target->Rect();
    SetBorder(Engine::UI::ScreenPointToLocalPointInRectangle(*parent, screen, camera), size.width, size.height);
}

void TutorialMask::Update() {
    if (!mIsPlayAnim) return;
    const Engine::Rect& t = mTargetRect;
    Engine::Rect& c = mCurrentRect;
    const auto near = [](float a, float b) { return std::abs(a - b) <= 0.1f; };
    if (near(c.x, t.x) && near(c.y, t.y) && near(c.XMax(), t.XMax()) && near(c.YMax(), t.YMax())) return;
    // Each edge covers the fraction f of its whole path from panel edge to target edge, so the
    // edges arrive together after about 1 / mSpeed seconds. With a speed of 15 and a frame of 1/60
    // s, f is 0.25: a left edge going from -500 to -100 moves 100 per frame.
    const float f = mSpeed * Engine::Time::DeltaTime();
    const float w = mMaskWidth;
    const float h = mMaskHeight;
    // The clamp stops an edge at its target on a long frame. A target edge outside the panel is
    // reached in one step.
    const float left = std::min(c.x + f * std::abs(-w / 2 - t.x), t.x);
    const float bottom = std::min(c.y + f * std::abs(-h / 2 - t.y), t.y);
    const float right = std::max(c.XMax() - f * std::abs(w / 2 - t.XMax()), t.XMax());
    const float top = std::max(c.YMax() - f * std::abs(h / 2 - t.YMax()), t.YMax());
    // Written only after all four edges are known, since XMax and YMax are read from this same
    // rectangle.
    c = {left, bottom, right - left, top - bottom};
    SetVerticesDirty();
}

void TutorialMask::OnPopulateMesh(Engine::UI::VertexHelper& vh) {
    const Engine::Rect& hole = mCurrentRect;
    // Without a hole the plain graphic is drawn, covering everything.
    if (hole.width <= 0 || hole.height <= 0) {
        MaskableGraphic::OnPopulateMesh(vh);
        return;
    }
    vh.Clear();
    const float w = mMaskWidth / 2;
    const float h = mMaskHeight / 2;
    const Engine::Color& color = Color();
    // Vertices 0 to 3 are the panel's corners and 4 to 7 the hole's, both clockwise from the top
    // left. The triangle indices below rely on that order, two triangles per side.
    for (const Engine::Vector2 p : {Engine::Vector2{-w, h}, Engine::Vector2{w, h}, Engine::Vector2{w, -h},
                                    Engine::Vector2{-w, -h}, Engine::Vector2{hole.x, hole.YMax()},
                                    Engine::Vector2{hole.XMax(), hole.YMax()}, Engine::Vector2{hole.XMax(), hole.y},
                                    Engine::Vector2{hole.x, hole.y}}) {
        vh.AddVert({p.x, p.y, 0}, color, {0, 0});
    }
    // A frame around the hole.
    vh.AddTriangle(0, 5, 4);
    vh.AddTriangle(0, 1, 5);
    vh.AddTriangle(1, 6, 5);
    vh.AddTriangle(1, 2, 6);
    vh.AddTriangle(2, 7, 6);
    vh.AddTriangle(2, 3, 7);
    vh.AddTriangle(3, 4, 7);
    vh.AddTriangle(3, 0, 4);
}

// The final rectangle is tested even while the hole is still shrinking, so the target can be
// pressed at once. Points exactly on its edge pass through. With no target or no parent the whole
// panel catches the pointer.
bool TutorialMask::IsRaycastLocationValid(const Engine::Vector2& screenPoint, Engine::Camera* eventCamera) {
    if (!RaycastTarget()) return false;
    const Engine::Rect& t = mTargetRect;
    if (t.width <= 0 || t.height <= 0) return true;
    const RectTransform* parent = mParent.Get();
    if (parent == nullptr) return true;
    const Engine::Vector2 p = Engine::UI::ScreenPointToLocalPointInRectangle(*parent, screenPoint, eventCamera);
    return p.x < t.x || p.x > t.XMax() || p.y > t.YMax() || p.y < t.y;
}

void TutorialMask::Register() {
    Framework::RegisterType<TutorialMask, Engine::UI::MaskableGraphic>("EngineFramework.TutorialMask")
        .AddField(Engine::Field<&TutorialMask::mIsPlayAnim>("mIsPlayAnim"))
        .AddField(Engine::Field<&TutorialMask::mSpeed>("mSpeed"));
}

}  // namespace EngineFramework
