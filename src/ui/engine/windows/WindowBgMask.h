#pragma once

#include "framework/event/IEventManager.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/ui/layout/Canvas.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/RectTransform.h"
#include "ui/UIEnums.h"
#include "ui/engine/input/PointerEventListener.h"

#include <functional>
#include <vector>

namespace EngineFramework {

// The one dimming panel shared by all windows: after window events it
// moves right behind the front window that wants a mask, in that window's
// colour, and a click on it runs that window's mask action.
class WindowBgMask final : public Engine::Behaviour {
public:
    // The object's listener loses its click callbacks and gets `callback`.
    void RegisterClickEvent(Engine::SceneObject* object, std::function<void()> callback);

    Framework::UI::BgMaskType MaskType() const noexcept { return mBgMaskType; }

    static void Register();

    // Authored.
    Engine::WeakRef<Engine::UI::Canvas> mCanvas;
    Engine::WeakRef<Engine::SceneObject> mBgMask1;
    Engine::WeakRef<Engine::UI::Graphic> mBgMaskImage;
    Engine::Color defaultColor;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Subscribe(bool subscribe);
    void OnWindowEvent(Framework::Object* sender, Framework::Event::IEventArgs& e);
    void Refresh();
    Engine::UI::RectTransform* OwnRect();

    std::vector<Engine::WeakRef<PointerEventListener>> mPointerEventListeners;
    bool mMarkDirty = false;
    std::function<void()> mClickAction;
    Framework::UI::BgMaskType mBgMaskType = Framework::UI::BgMaskType::FullScreen;
    Engine::WeakRef<Engine::UI::RectTransform> _rectTransform;
};

}  // namespace EngineFramework
