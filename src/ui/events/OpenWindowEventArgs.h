#pragma once

#include "framework/event/IEventArgs.h"
#include "framework/reference/ReferencePool.h"
#include "ui/IUIWindow.h"

namespace Framework::UI {

// A requested window opened in its group, or an open unique window was re-opened.
class OpenWindowEventArgs final : public Event::IEventArgs {
public:
    static int EventId() { return Event::EventIdOf<OpenWindowEventArgs>(); }

    static OpenWindowEventArgs* Create(IUIWindow* window) {
        auto* e = ReferencePool::Acquire<OpenWindowEventArgs>();
        e->mWindow = window;
        return e;
    }

    int Id() const override { return EventId(); }
    IUIWindow* Window() const noexcept { return mWindow; }
    void Clear() override { mWindow = nullptr; }

private:
    IUIWindow* mWindow = nullptr;
};

}  // namespace Framework::UI
