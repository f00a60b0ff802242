/*
 * Guards a deque with one mutex that each method takes for its whole access, so an answer from
 * IsEmpty or Count may be outdated once it returns.
 */
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace Framework {

// A FIFO for many producers and consumers that never waits for items.
template <class T>
class ConcurrentQueue {
public:
    void Enqueue(T item) {
        std::lock_guard lock(mMutex);
        mItems.push_back(std::move(item));
    }

    std::optional<T> TryDequeue() {
        std::lock_guard lock(mMutex);
        if (mItems.empty()) return std::nullopt;
        std::optional<T> item(std::move(mItems.front()));
        mItems.pop_front();
        return item;
    }

    bool IsEmpty() const {
        std::lock_guard lock(mMutex);
        return mItems.empty();
    }
    std::size_t Count() const {
        std::lock_guard lock(mMutex);
        return mItems.size();
    }
    void Clear() {
        // Declared before the lock, so it is destroyed after the unlock: the dropped items'
        // destructors run without holding up other threads.
        std::deque<T> dropped;
        std::lock_guard lock(mMutex);
        dropped.swap(mItems);
    }

private:
    mutable std::mutex mMutex;
    std::deque<T> mItems;
};

}  // namespace Framework
