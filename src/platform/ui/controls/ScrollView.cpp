/*
 * Turns pointer drags into moves of the content's anchored position. A drag moves the content only
 * after a begin that found the view active and enabled, and until the end. Listeners are not
 * called from the drag: the late update compares positions, so several moves in one frame are told
 * once.
 */
#include "platform/ui/controls/ScrollView.h"

#include "platform/engine/scene/Field.h"
#include "platform/ui/layout/Canvas.h"

namespace Engine::UI {

void ScrollViewBase::OnBeginDrag(PointerEventData&) { mDragging = IsActiveAndEnabled(); }

void ScrollViewBase::OnDrag(PointerEventData& eventData) {
    RectTransform* content = Content();
    if (content == nullptr || !mDragging || !IsActiveAndEnabled()) return;
    // Screen pixels to the canvas's units.
    Canvas* canvas = Canvas::NearestOf(GetSceneObject());
    // With a scale factor of 2, a delta of 10 pixels moves the content 5 units; without a canvas a
    // pixel counts as one unit.
    const float scale = canvas ? canvas->RootCanvas()->ScaleFactor() : 1.0f;
    Vector2 move = eventData.delta / scale;
    if (!mHorizontal) move.x = 0;
    if (!mVertical) move.y = 0;
    content->SetAnchoredPosition(content->AnchoredPosition() + move);
}

void ScrollViewBase::OnEndDrag(PointerEventData&) { mDragging = false; }

Vector2 ScrollViewBase::ContentPosition() const {
    const RectTransform* content = Content();
    return content ? content->AnchoredPosition() : Vector2{};
}

// Starting from the present position drops whatever moved while the view was off.
void ScrollViewBase::OnEnable() { mLastPosition = ContentPosition(); }

void ScrollViewBase::LateUpdate() {
    const Vector2 position = ContentPosition();
    if (position == mLastPosition) return;
    // Stored before the listeners run, so a listener that moves the content is told of that move
    // at the next late update.
    mLastPosition = position;
    mOnValueChanged.Invoke(position);
}

template <class T>
Framework::Type& ScrollViewBase::RegisterFields(Framework::Type& type) {
    return type.AddField(Field<&T::mContent>("content"))
        .AddField(Field<&T::mViewport>("viewport"))
        .AddField(Field<&T::mHorizontal>("horizontal"))
        .AddField(Field<&T::mVertical>("vertical"));
}

void ScrollView::Register() {
    RegisterFields<ScrollViewBase>(Framework::RegisterType<ScrollView, UIBehaviour>("Engine.UI.ScrollView"));
}

void LoopScrollView::Register() {
    RegisterFields<ScrollViewBase>(Framework::RegisterType<LoopScrollView, UIBehaviour>("Engine.UI.LoopScrollView"))
        .AddField(Field<&LoopScrollView::mCellSize>("cellSize"))
        .AddField(Field<&LoopScrollView::mSpacing>("spacing"));
}

}  // namespace Engine::UI
