#pragma once

#include "framework/base/Delegate.h"

#include <cstddef>
#include <vector>

namespace Framework::BehaviourTree {

// The subscribers of a node's completion. A pooled node keeps the list's
// storage across lives, so building trees again allocates nothing (a
// copy-on-write list would allocate on every subscribe). Main thread only.
class RunningCompleteEvent {
public:
    using Handler = Delegate<void()>;

    void Add(Handler handler) {
        if (handler) mHandlers.push_back(handler);
    }
    // Removes the last occurrence; false when it was not there.
    bool Remove(Handler handler) {
        for (std::size_t i = mHandlers.size(); i-- > 0;) {
            if (mHandlers[i] == handler) {
                mHandlers.erase(mHandlers.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    void Clear() noexcept { mHandlers.clear(); }
    std::size_t Count() const noexcept { return mHandlers.size(); }

    // Calls the handlers present when the raise began. A handler that
    // removes one makes the raise skip at most its successor; none runs twice.
    void Invoke() const {
        const std::size_t count = mHandlers.size();
        for (std::size_t i = 0; i < count && i < mHandlers.size(); ++i) mHandlers[i]();
    }

private:
    std::vector<Handler> mHandlers;
};

}  // namespace Framework::BehaviourTree
