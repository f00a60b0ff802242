#pragma once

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
    explicit RoutineHandle(std::weak_ptr<RoutineEntry> entry) : mEntry(std::move(entry)) {}
    std::weak_ptr<RoutineEntry> mEntry;
};

}  // namespace Engine
