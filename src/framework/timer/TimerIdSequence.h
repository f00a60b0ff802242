#pragma once

#include <cstdint>
#include <limits>

namespace Framework {

// The ids of one timer group g: g + 3, g + 6, ... then, before the 32-bit
// limit, g again; an id still in use is skipped. Never negative, so never
// the invalid id -1.
class TimerIdSequence {
public:
    static constexpr int kStride = 3;

    explicit TimerIdSequence(int group) : TimerIdSequence(group, group + kStride) {}
    TimerIdSequence(int group, int next) : mGroup(group), mNext(next) {}

    // `inUse(id)` tells a pending or live id; ends because fewer ids are in
    // use than a group has.
    template <class InUse>
    int Next(InUse&& inUse) {
        for (;;) {
            const int id = mNext;
            const std::int64_t following = static_cast<std::int64_t>(id) + kStride;
            mNext = following > std::numeric_limits<std::int32_t>::max() ? mGroup : static_cast<int>(following);
            if (!inUse(id)) return id;
        }
    }

private:
    int mGroup;
    int mNext;
};

}  // namespace Framework
