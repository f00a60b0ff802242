#pragma once

#include "framework/event/IEventArgs.h"
#include "framework/reference/ReferencePool.h"

namespace Framework::UI {

// A window joined its group on the open road, before it opens.
class WindowBgMaskEventArgs final : public Event::IEventArgs {
public:
    static int EventId() { return Event::EventIdOf<WindowBgMaskEventArgs>(); }
    static WindowBgMaskEventArgs* Create() { return ReferencePool::Acquire<WindowBgMaskEventArgs>(); }

    int Id() const override { return EventId(); }
    void Clear() override {}
};

}  // namespace Framework::UI
