/*
 * Relays drag events from the element's PointerEventListener to a scroll view found among its
 * parents. Start subscribes the three handlers, Resolve finds the view, and View returns it for
 * each event. Only Start and a drag begin call Resolve, so a drag that begins without a view is
 * dropped to its end.
 */
#include "ui/engine/input/UIDrag.h"

#include "platform/engine/scene/Field.h"
#include "ui/engine/input/PointerEventListener.h"

namespace EngineFramework {

void UIDrag::Start() {
    mInited = false;
    Resolve();
    PointerEventListener& listener = PointerEventListener::Get(GetSceneObject());
    listener.OnDragBeginEvent().Add(Framework::MakeDelegate<&UIDrag::OnBeginDrag>(this));
    listener.OnDragEvent().Add(Framework::MakeDelegate<&UIDrag::OnDrag>(this));
    listener.OnDragEndEvent().Add(Framework::MakeDelegate<&UIDrag::OnEndDrag>(this));
}

void UIDrag::Resolve() {
    if (mInited) return;
    // A ScrollView, whether assigned or found, takes precedence; the loop view is searched for
    // only when neither reference is set.
    if (!mScrollView) mScrollView = GetSceneObject().GetComponentInParent<Engine::UI::ScrollView>();
    if (!mScrollView && !mLoopScrollView) {
        mLoopScrollView = GetSceneObject().GetComponentInParent<Engine::UI::LoopScrollView>();
    }
    // Stays false when nothing was found, which is what lets the next drag begin search again.
    // Once true, the search is not repeated.
    mInited = mScrollView || mLoopScrollView;
}

Engine::UI::ScrollViewBase* UIDrag::View() const {
    if (!mInited) return nullptr;
    if (Engine::UI::ScrollViewBase* view = mScrollView.Get()) return view;
    return mLoopScrollView.Get();
}

void UIDrag::OnBeginDrag(Engine::SceneObject*, Engine::UI::PointerEventData& data) {
    Resolve();
    // Keeps the release that ends this drag from also counting as a click, even when there is no
    // view to scroll.
    if (!EnableClickWhenDrag) data.eligibleForClick = false;
    if (Engine::UI::IBeginDragHandler* view = View()) view->OnBeginDrag(data);
}

void UIDrag::OnDrag(Engine::SceneObject*, Engine::UI::PointerEventData& data) {
    if (Engine::UI::IDragHandler* view = View()) view->OnDrag(data);
}

void UIDrag::OnEndDrag(Engine::SceneObject*, Engine::UI::PointerEventData& data) {
    if (Engine::UI::IEndDragHandler* view = View()) view->OnEndDrag(data);
}

void UIDrag::Register() {
    Framework::RegisterType<UIDrag, Engine::UI::UIBehaviour>("EngineFramework.UIDrag")
        .AddField(Engine::Field<&UIDrag::EnableClickWhenDrag>("EnableClickWhenDrag"))
        .AddField(Engine::Field<&UIDrag::mScrollView>("mScrollView"))
        .AddField(Engine::Field<&UIDrag::mLoopScrollView>("mLoopScrollView"));
}

}  // namespace EngineFramework
