/*
 * Carries the window whose open animation ended, as a bare pointer that it does not own. Create
 * fills an instance taken from the reference pool, and Clear drops the pointer so that a reused
 * instance no longer refers to an earlier window.
 */
#pragma once

#include "framework/event/IEventArgs.h"
#include "framework/reference/ReferencePool.h"
#include "ui/IUIWindow.h"

namespace Framework::UI {

// A window's open animation ended (at once when it has none).
class WindowOpenAnimationCompleteEventArgs final : public Event::IEventArgs {
public:
    static int EventId() { return Event::EventIdOf<WindowOpenAnimationCompleteEventArgs>(); }

    static WindowOpenAnimationCompleteEventArgs* Create(IUIWindow* window) {
        auto* e = ReferencePool::Acquire<WindowOpenAnimationCompleteEventArgs>();
        e->mWindow = window;
        return e;
    }

    int Id() const override { return EventId(); }
    IUIWindow* A() const noexcept { return mWindow; }
    void Clear() override { mWindow = nullptr; }

private:
    IUIWindow* mWindow = nullptr;
};

}  // namespace Framework::UI
