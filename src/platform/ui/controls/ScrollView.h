#pragma once

#include "platform/engine/object/EngineObject.h"
#include "platform/ui/events/EventInterfaces.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/UIBehaviour.h"

#include "framework/base/Delegate.h"

namespace Engine::UI {

// Drags its content inside its viewport by the pointer's movement, along
// the axes it is switched on for. Once a frame, in its late update, it tells
// its value-changed listeners when the content moved (dragged or set); a
// view switched off neither drags nor tells, and moves made meanwhile are
// not told when it is switched on again.
class ScrollViewBase : public UIBehaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    // Told the content's anchored position.
    using ValueChangedEvent = Framework::MulticastDelegate<void(Vector2)>;

    RectTransform* Content() const { return mContent.Get(); }
    void SetContent(RectTransform* value) { mContent = value; }
    RectTransform* Viewport() const { return mViewport.Get(); }
    void SetViewport(RectTransform* value) { mViewport = value; }
    bool Horizontal() const noexcept { return mHorizontal; }
    void SetHorizontal(bool value) noexcept { mHorizontal = value; }
    bool Vertical() const noexcept { return mVertical; }
    void SetVertical(bool value) noexcept { mVertical = value; }
    bool Dragging() const noexcept { return mDragging; }
    ValueChangedEvent& OnValueChanged() noexcept { return mOnValueChanged; }

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

protected:
    template <class T>
    static Framework::Type& RegisterFields(Framework::Type& type);

    void OnEnable() override;
    void LateUpdate() override;

    WeakRef<RectTransform> mContent;
    WeakRef<RectTransform> mViewport;
    bool mHorizontal = true;
    bool mVertical = true;

private:
    Vector2 ContentPosition() const;

    bool mDragging = false;
    ValueChangedEvent mOnValueChanged;
    Vector2 mLastPosition;
};

class ScrollView : public ScrollViewBase {
public:
    static void Register();
};

}  // namespace Engine::UI

#include "platform/ui/controls/LoopScrollView.h"
