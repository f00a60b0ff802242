/*
 * Keeps one handler list per event type and replaces the list instead of editing it. Add and
 * Remove build a new list and put it in the map; SendEvent holds on to the old one while it calls
 * the wrappers. The header's templates erase each handler's type before it gets here.
 */
#include "chat/common/event/EventManager.h"

#include <algorithm>
#include <unordered_map>

namespace Lumenbay::Chat::Common::Event {

namespace {

// Entries of one list share an event type, so equals can cast both sides back to the same handler
// type.
struct Entry {
    std::any handler;
    bool (*equals)(const std::any&, const std::any&);
    std::function<void(const CEvent&)> wrapper;
};
using Entries = std::vector<Entry>;

// Copy on write, so a send walks the list as it was when it began.
std::unordered_map<std::type_index, std::shared_ptr<const Entries>>& EventMap() {
    static std::unordered_map<std::type_index, std::shared_ptr<const Entries>> map;
    return map;
}

}  // namespace

void EventManager::Add(std::type_index type, std::any handler, Equals equals, Wrapper wrapper) {
    auto& slot = EventMap()[type];
    // A repeated registration changes nothing and keeps the first one's place.
    if (slot && std::any_of(slot->begin(), slot->end(), [&](const Entry& e) { return e.equals(e.handler, handler); }))
        return;
    auto next = slot ? std::make_shared<Entries>(*slot) : std::make_shared<Entries>();
    next->push_back(Entry{std::move(handler), equals, std::move(wrapper)});
    slot = std::move(next);
}

void EventManager::Remove(std::type_index type, const std::any& handler) {
    auto& map = EventMap();
    auto it = map.find(type);
    if (it == map.end()) return;
    const Entries& entries = *it->second;
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.equals(e.handler, handler); });
    if (found == entries.end()) return;
    // The last handler takes the map entry with it, so no empty list is stored.
    if (entries.size() == 1) {
        map.erase(it);
        return;
    }
    auto next = std::make_shared<Entries>(entries);
    next->erase(next->begin() + (found - entries.begin()));
    it->second = std::move(next);
}

void EventManager::SendEvent(const CEvent& cEvent) {
    auto& map = EventMap();
    auto it = map.find(typeid(cEvent));
    if (it == map.end()) return;
    // Owning the list lets handlers register, unregister or Clear during the send; one
    // unregistered midway is still called this time.
    const std::shared_ptr<const Entries> snapshot = it->second;
    for (const Entry& entry : *snapshot) entry.wrapper(cEvent);
}

void EventManager::Clear() { EventMap().clear(); }

}  // namespace Lumenbay::Chat::Common::Event
