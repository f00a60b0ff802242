#pragma once

#include "framework/base/Completion.h"

#include <cstdint>
#include <vector>

namespace Engine {

// Completions that the frame sets once the process clock's monotonic time
// has reached their deadline, on the main thread, earliest deadline first
// (in creation order for equal deadlines).
class MainThreadDelays {
public:
    Framework::Completion<> Add(std::int64_t deadlineNs);
    // Sets those due at `nowNs`; one added meanwhile waits for the next call.
    // An exception from a continuation is reported to the console.
    void Fire(std::int64_t nowNs);
    void Clear();

private:
    struct Entry {
        std::int64_t deadlineNs;
        std::uint64_t order;
        Framework::Completion<> completion;
    };
    std::vector<Entry> mEntries;
    std::uint64_t mNextOrder = 0;
};

}  // namespace Engine
