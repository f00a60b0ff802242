#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace Engine {

struct RoutineEntry;

// Names one started routine; empty when the start was refused. Copies name
// the same routine.
class RoutineHandle {
public:
    RoutineHandle() = default;

    // True until the routine finishes, fails or is stopped.
    bool IsRunning() const;
    explicit operator bool() const noexcept { return !mEntry.expired(); }

    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) noexcept {
        return !a.mEntry.owner_before(b.mEntry) && !b.mEntry.owner_before(a.mEntry);
    }

private:
    friend class RoutineRunner;
    friend struct std::hash<RoutineHandle>;
    explicit RoutineHandle(std::weak_ptr<RoutineEntry> entry) : mKey(entry.lock().get()), mEntry(std::move(entry)) {}
    // Only hashed: equal handles name one entry, so they share this address.
    const RoutineEntry* mKey = nullptr;
    std::weak_ptr<RoutineEntry> mEntry;
};

}  // namespace Engine

template <>
struct std::hash<Engine::RoutineHandle> {
    std::size_t operator()(const Engine::RoutineHandle& handle) const noexcept {
        return std::hash<const void*>{}(handle.mKey);
    }
};
