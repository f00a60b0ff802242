/*
 * Declares the dragging shared by the plain and the looping scroll view, with both views built on
 * it. The base holds the content, the viewport, the axis switches and the drag state; the final
 * classes add only their registration.
 */
#pragma once

#include "platform/engine/object/EngineObject.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

// Drags its content inside its viewport by the pointer's movement, along
// the axes it is switched on for.
class ScrollViewBase : public UIBehaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    RectTransform* Content() const { return mContent.Get(); }
    void SetContent(RectTransform* value) { mContent = value; }
    RectTransform* Viewport() const { return mViewport.Get(); }
    void SetViewport(RectTransform* value) { mViewport = value; }
    bool Horizontal() const noexcept { return mHorizontal; }
    void SetHorizontal(bool value) noexcept { mHorizontal = value; }
    bool Vertical() const noexcept { return mVertical; }
    void SetVertical(bool value) noexcept { mVertical = value; }
    bool Dragging() const noexcept { return mDragging; }

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

protected:
    template <class T>
    static Framework::Type& RegisterFields(Framework::Type& type);

    // Weak, so the view keeps neither object alive: the getters answer null when nothing was set
    // or the object is gone, and callers must test for it.
    WeakRef<RectTransform> mContent;
    WeakRef<RectTransform> mViewport;
    bool mHorizontal = true;
    bool mVertical = true;

private:
    // Private, unlike the fields above, so the derived views can read it only through Dragging().
    bool mDragging = false;
};

class ScrollView final : public ScrollViewBase {
public:
    static void Register();
};

// The virtualised loop scroll view: drags like a scroll view.
class LoopScrollView final : public ScrollViewBase {
public:
    static void Register();
};

}  // namespace Engine::UI
