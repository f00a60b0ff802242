/*
 * Derives rectangles on demand from anchors, pivot, size delta and the parent's rectangle; no
 * result is cached. The position lives only in the transform's local position, and the anchored
 * position is that minus a reference point which moves with the anchors and the parent. Changes to
 * anchors, pivot or size therefore go through Relayout, which measures first, applies the change,
 * restores the anchored positions and then reports new sizes. The offset setters build on the size
 * and position setters.
 */
#include "platform/ui/layout/RectTransform.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/layout/RectChangeReceiver.h"
#include "platform/ui/UIJson.h"

#include <utility>
#include <vector>

namespace Engine::UI {

namespace {
// Lists a parent ahead of its children, the order Relayout needs to restore positions. Objects
// without a rectangle are left out, but the search goes on below them.
void Descendants(const Transform& transform, std::vector<RectTransform*>& out) {
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        const Transform& child = transform.GetChild(i);
        if (RectTransform* rect = RectTransform::Of(child)) out.push_back(rect);
        Descendants(child, out);
    }
}

void NotifyIfResized(RectTransform& rect, const Engine::Rect& before) {
    const Engine::Rect after = rect.Rect();
    // A move or a new pivot alone is not reported, only a different width or height.
    if (after.width == before.width && after.height == before.height) return;
    for (Behaviour* behaviour : rect.GetSceneObject().GetComponents<Behaviour>()) {
        auto* receiver = dynamic_cast<IRectChangeReceiver*>(behaviour);
        if (receiver != nullptr && behaviour->IsActiveAndEnabled()) receiver->OnRectTransformDimensionsChange();
    }
}
}  // namespace

RectTransform* RectTransform::Of(const Transform& transform) {
    return transform.GetSceneObject().GetComponent<RectTransform>();
}

// Only the direct parent counts. Under none, or one without a rectangle, the result is empty and
// the size delta alone gives the size.
Engine::Rect RectTransform::ParentRect() const {
    const Transform* parent = GetTransform().Parent();
    const RectTransform* rect = parent ? Of(*parent) : nullptr;
    return rect ? rect->Rect() : Engine::Rect{};
}

Engine::Rect RectTransform::Rect() const {
    const Engine::Rect parent = ParentRect();
    // Anchors 0 and 1 in a parent 200 wide with a size delta of -20 give a width of 180; a pivot
    // of 0.5 then puts the left edge at -90.
    const Vector2 size{(mAnchorMax.x - mAnchorMin.x) * parent.width + mSizeDelta.x,
                       (mAnchorMax.y - mAnchorMin.y) * parent.height + mSizeDelta.y};
    return {-mPivot.x * size.x, -mPivot.y * size.y, size.x, size.y};
}

// The point in the parent's space where an anchored position of zero puts the pivot. In a parent
// 200 wide with its left edge at -100, anchors 0.5 and 1 with pivot 0.5 give 0.75, so x is 50.
Vector2 RectTransform::AnchorReference() const {
    const Engine::Rect parent = ParentRect();
    const Vector2 anchor{mAnchorMin.x + (mAnchorMax.x - mAnchorMin.x) * mPivot.x,
                         mAnchorMin.y + (mAnchorMax.y - mAnchorMin.y) * mPivot.y};
    return {parent.x + anchor.x * parent.width, parent.y + anchor.y * parent.height};
}

Vector2 RectTransform::AnchoredPosition() const {
    const Vector3& local = GetTransform().LocalPosition();
    return Vector2{local.x, local.y} - AnchorReference();
}

void RectTransform::SetAnchoredPosition(const Vector2& value) {
    const Vector2 position = AnchorReference() + value;
    Transform& transform = GetTransform();
    // Depth is kept, as anchoring concerns x and y only.
    transform.SetLocalPosition({position.x, position.y, transform.LocalPosition().z});
}

// Takes the change as a function because the old positions and sizes have to be read before it is
// made.
void RectTransform::Relayout(const std::function<void()>& change) {
    std::vector<RectTransform*> below;
    Descendants(GetTransform(), below);
    std::vector<Vector2> kept;
    std::vector<Engine::Rect> sizes;
    kept.reserve(below.size() + 1);
    sizes.reserve(below.size() + 1);
    // Slot 0 is this rectangle, so below[i] has slot i + 1 in both lists.
    kept.push_back(AnchoredPosition());
    sizes.push_back(Rect());
    for (RectTransform* rect : below) {
        kept.push_back(rect->AnchoredPosition());
        sizes.push_back(rect->Rect());
    }
    change();
    // Parents first: a child's reference point follows its parent's rectangle.
    SetAnchoredPosition(kept[0]);
    for (std::size_t i = 0; i < below.size(); ++i) below[i]->SetAnchoredPosition(kept[i + 1]);
    // Told once the whole layout is settled; a receiver may change it again.
    const WeakRef<RectTransform> self(this);
    // Held weakly because a receiver may destroy rectangles still waiting their turn; those are
    // skipped.
    std::vector<WeakRef<RectTransform>> changed{self};
    for (RectTransform* rect : below) changed.emplace_back(rect);
    for (std::size_t i = 0; i < changed.size(); ++i) {
        // Compares with the size at this moment. If a receiver resizes a later rectangle, that
        // inner layout reports it and this loop may report it again.
        if (RectTransform* rect = changed[i].Get()) NotifyIfResized(*rect, sizes[i]);
    }
}

// The anchored position survives a new anchor, so the rectangle itself moves along with its
// reference point.
void RectTransform::SetAnchorMin(const Vector2& value) {
    Relayout([&] { mAnchorMin = value; });
}
void RectTransform::SetAnchorMax(const Vector2& value) {
    Relayout([&] { mAnchorMax = value; });
}
void RectTransform::SetPivot(const Vector2& value) {
    Relayout([&] { mPivot = value; });
}
void RectTransform::SetSizeDelta(const Vector2& value) {
    Relayout([&] { mSizeDelta = value; });
}

// The lower left corner measured from the lower left anchor. With size delta 100, pivot 0.5 and
// position 20 it is -30, and the upper right counterpart is 70.
Vector2 RectTransform::OffsetMin() const { return AnchoredPosition() - Vector2::Scale(mSizeDelta, mPivot); }

Vector2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + Vector2::Scale(mSizeDelta, Vector2::One() - mPivot);
}

// Moves one corner and keeps the opposite one: from -30 to -10 in that example the size delta
// becomes 80 and the position 30, so the maximum stays 70.
void RectTransform::SetOffsetMin(const Vector2& value) {
    const Vector2 offset = value - OffsetMin();
    const Vector2 position = AnchoredPosition() + Vector2::Scale(offset, Vector2::One() - mPivot);
    // Receivers are told of the new size inside this call, before the position below is set.
    SetSizeDelta(mSizeDelta - offset);
    SetAnchoredPosition(position);
}

void RectTransform::SetOffsetMax(const Vector2& value) {
    const Vector2 offset = value - OffsetMax();
    // The pivot's share of the growth: raising the maximum from 70 to 90 moves the position from
    // 20 to 30, and the minimum stays -30.
    const Vector2 position = AnchoredPosition() + Vector2::Scale(offset, mPivot);
    SetSizeDelta(mSizeDelta + offset);
    SetAnchoredPosition(position);
}

bool RectTransform::ContainsWorldPoint(const Vector3& world) const {
    const Vector3 local = GetTransform().InverseTransformPoint(world);
    const Engine::Rect rect = Rect();
    // Edges count as inside, so a point on a border shared by two rectangles is in both.
    return local.x >= rect.x && local.x <= rect.XMax() && local.y >= rect.y && local.y <= rect.YMax();
}

void RectTransform::Register() {
    // The position is not listed, since it is held by the transform.
    Framework::RegisterType<RectTransform, Behaviour>("Engine.UI.RectTransform")
        .AddField(Field<&RectTransform::mAnchorMin>("anchorMin"))
        .AddField(Field<&RectTransform::mAnchorMax>("anchorMax"))
        .AddField(Field<&RectTransform::mPivot>("pivot"))
        .AddField(Field<&RectTransform::mSizeDelta>("sizeDelta"));
}

}  // namespace Engine::UI
