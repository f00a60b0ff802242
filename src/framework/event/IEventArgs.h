#pragma once

#include "framework/base/Reference.h"

#include <cstdint>
#include <functional>
#include <typeindex>

namespace Framework::Event {

// The arguments of one event: a pooled record whose Id names its class.
class IEventArgs : public IReference {
public:
    virtual int Id() const = 0;
};

// The id of an event class: the hash of its type, computed once per process
// and stable within it only. Event classes keep it as their static EventId:
//   static int EventId() { return EventIdOf<LanguageChanged>(); }
//   int Id() const override { return EventId(); }
template <class T>
int EventIdOf() {
    static const int id = static_cast<int>(static_cast<std::uint32_t>(std::hash<std::type_index>{}(typeid(T))));
    return id;
}

}  // namespace Framework::Event
