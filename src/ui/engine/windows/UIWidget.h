#pragma once

#include "framework/event/IEventArgs.h"
#include "platform/engine/object/Camera.h"
#include "ui/IUIBase.h"
#include "ui/engine/windows/UIBase.h"
#include "ui/engine/windows/UIWindow.h"

#include <any>

namespace EngineFramework {

// One copy of a window's widget template, bound to one data item. Its id is
// its group's and its logic parent the window.
class UIWidget : public UIPartObj, public virtual Framework::UI::IUIWidget {
public:
    using UIPartObj::Open;

    Engine::Camera* Camera() const;
    void Lock();
    void UnLock();
    bool IsLocked() const;
    void Publish(Framework::Object* sender, Framework::Event::IEventArgs* e);
    void PublishNow(Framework::Object* sender, Framework::Event::IEventArgs* e);

    // The overridable operations, in their slot order.
protected:
    void OnInit() override {}
    void OnRelease() override {}
    void OnClose() override {}

public:
    void Open(std::any userData) override;

protected:
    void OnOpen(const std::any& /*userData*/) override {}

public:
    UIWindow* Window() const override;

protected:
    virtual void OnFeedUIData(const std::any& /*userData*/) {}
};

}  // namespace EngineFramework
