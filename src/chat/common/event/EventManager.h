#pragma once

#include "chat/common/event/CEvent.h"

#include "framework/base/Delegate.h"

#include <any>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Lumenbay::Chat::Common::Event {

// The chat event bus: handlers per exact event type, each registered at
// most once, called in registration order. Main thread only.
class EventManager {
public:
    template <class T>
        requires std::is_base_of_v<CEvent, T>
    using Handler = Framework::Delegate<void(const T&)>;

    template <class T>
        requires std::is_base_of_v<CEvent, T>
    static void RegisterEvent(Handler<T> handler) {
        if (!handler) return;
        Add(typeid(T), std::any(handler),
            [](const std::any& held, const std::any& other) {
                return std::any_cast<const Handler<T>&>(held) == std::any_cast<const Handler<T>&>(other);
            },
            [handler](const CEvent& event) { handler(static_cast<const T&>(event)); });
    }

    template <class T>
        requires std::is_base_of_v<CEvent, T>
    static void UnRegisterEvent(Handler<T> handler) {
        Remove(typeid(T), std::any(handler));
    }

    // Calls the handlers of the event's exact type registered when the call
    // began; an exception from one stops the rest and reaches the caller.
    static void SendEvent(const CEvent& cEvent);
    static void Clear();

private:
    using Equals = bool (*)(const std::any& held, const std::any& other);
    using Wrapper = std::function<void(const CEvent&)>;

    static void Add(std::type_index type, std::any handler, Equals equals, Wrapper wrapper);
    static void Remove(std::type_index type, const std::any& handler);
};

}  // namespace Lumenbay::Chat::Common::Event
