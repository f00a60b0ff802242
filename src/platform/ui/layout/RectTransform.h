#pragma once

#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Behaviour.h"

#include <functional>

namespace Engine::UI {


// The rectangle of a UI object, laid out in its parent's rectangle by
// anchors, pivot and size delta. The object's Transform keeps the one
// position: the anchored position is read from its local position and
// written to it. A change of this rectangle keeps the children's anchored
// positions.
class RectTransform final : public Behaviour {
public:
    // The RectTransform of that transform's object, or none.
    static RectTransform* Of(const Transform& transform);

    const Vector2& AnchorMin() const noexcept { return mAnchorMin; }
    void SetAnchorMin(const Vector2& value);
    const Vector2& AnchorMax() const noexcept { return mAnchorMax; }
    void SetAnchorMax(const Vector2& value);
    const Vector2& Pivot() const noexcept { return mPivot; }
    void SetPivot(const Vector2& value);
    const Vector2& SizeDelta() const noexcept { return mSizeDelta; }
    void SetSizeDelta(const Vector2& value);

    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(const Vector2& value);
    // The lower left and upper right corners relative to the anchors.
    Vector2 OffsetMin() const;
    void SetOffsetMin(const Vector2& value);
    Vector2 OffsetMax() const;
    void SetOffsetMax(const Vector2& value);

    // In the object's own space, origin at the pivot.
    Engine::Rect Rect() const;
    // The parent's rectangle, in the parent's space; empty without one.
    Engine::Rect ParentRect() const;
    // Whether a world point lies in the rectangle (its projection on the
    // rectangle's plane).
    bool ContainsWorldPoint(const Vector3& world) const;

    static void Register();

private:
    Vector2 AnchorReference() const;
    // Runs a change of this rectangle, keeping every descendant's anchored
    // position.
    void Relayout(const std::function<void()>& change);

    Vector2 mAnchorMin{0.5f, 0.5f};
    Vector2 mAnchorMax{0.5f, 0.5f};
    Vector2 mPivot{0.5f, 0.5f};
    Vector2 mSizeDelta{100, 100};
};

}  // namespace Engine::UI
