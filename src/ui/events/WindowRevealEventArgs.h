/*
 * Carries the window that came back to the front, as a bare pointer that it does not own. Create
 * fills a pooled instance and Clear resets the pointer, so nothing of one event reaches the next.
 */
#pragma once

#include "framework/event/IEventArgs.h"
#include "framework/reference/ReferencePool.h"
#include "ui/IUIWindow.h"

namespace Framework::UI {

// A covered window became its group's front window again.
class WindowRevealEventArgs final : public Event::IEventArgs {
public:
    static int EventId() { return Event::EventIdOf<WindowRevealEventArgs>(); }

    static WindowRevealEventArgs* Create(IUIWindow* window) {
        auto* e = ReferencePool::Acquire<WindowRevealEventArgs>();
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
