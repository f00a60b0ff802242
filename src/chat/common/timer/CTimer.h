#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace Lumenbay::Chat::Common::Timer {

// A keyed stopwatch in milliseconds (the send cooldown clock per channel
// type). Monotonic, so a wall-clock jump neither stretches nor skips a
// cooldown. Keys compare by value; none stands for a null key.
class CTimer {
public:
    using Key = std::variant<std::int64_t, std::string>;

    bool Start(const std::optional<Key>& key);
    // Milliseconds since the key's start; -1 for none or a key not started.
    std::int64_t Get(const std::optional<Key>& key) const;
    // Get, then forgets the key.
    std::int64_t Stop(const std::optional<Key>& key);
    void Clear() { mTimers.clear(); }

    template <class E>
        requires std::is_enum_v<E>
    bool Start(E key) { return Start(Key(static_cast<std::int64_t>(key))); }
    template <class E>
        requires std::is_enum_v<E>
    std::int64_t Get(E key) const { return Get(Key(static_cast<std::int64_t>(key))); }
    template <class E>
        requires std::is_enum_v<E>
    std::int64_t Stop(E key) { return Stop(Key(static_cast<std::int64_t>(key))); }

private:
    std::map<Key, std::int64_t> mTimers;
};

}  // namespace Lumenbay::Chat::Common::Timer
