#pragma once

#include "platform/engine/object/EngineObject.h"
#include "platform/ui/events/EventInterfaces.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/UIBehaviour.h"

namespace EngineFramework {

// Hands the drags its element catches (through its pointer-event listener)
// on to the scroll view above it, so an item with its own pointer handling
// still scrolls its list. Without a scroll view it retries at the next
// drag begin.
class UIDrag final : public Engine::UI::UIBehaviour {
public:
    bool EnableClickWhenDrag = false;

    void OnBeginDrag(Engine::SceneObject* sender, Engine::UI::PointerEventData& data);
    void OnDrag(Engine::SceneObject* sender, Engine::UI::PointerEventData& data);
    void OnEndDrag(Engine::SceneObject* sender, Engine::UI::PointerEventData& data);

    static void Register();

protected:
    void Start() override;

private:
    void Resolve();
    // The chosen view's drag receivers, read through its reference each
    // time, so a destroyed view hands nothing on.
    Engine::UI::ScrollViewBase* View() const;

    Engine::WeakRef<Engine::UI::ScrollView> mScrollView;
    Engine::WeakRef<Engine::UI::LoopScrollView> mLoopScrollView;
    bool mInited = false;
};

}  // namespace EngineFramework
