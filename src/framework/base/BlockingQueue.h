#pragma once

#include "framework/base/Exceptions.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace Framework {

// An unbounded FIFO whose consumers wait for items. Once adding is
// complete, Add raises and Take returns none as soon as the queue is empty.
template <class T>
class BlockingQueue {
public:
    void Add(T item) {
        {
            std::lock_guard lock(mMutex);
            if (mAddingCompleted)
                throw InvalidOperationException("The collection has been marked as complete with regards to additions.");
            mItems.push_back(std::move(item));
        }
        mChanged.notify_one();
    }

    // Waits for an item; none once adding is complete and the queue empty.
    std::optional<T> Take() {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return !mItems.empty() || mAddingCompleted; });
        return PopLocked();
    }

    std::optional<T> TryTake() {
        std::lock_guard lock(mMutex);
        return PopLocked();
    }

    void CompleteAdding() {
        {
            std::lock_guard lock(mMutex);
            mAddingCompleted = true;
        }
        mChanged.notify_all();
    }

    bool IsAddingCompleted() const {
        std::lock_guard lock(mMutex);
        return mAddingCompleted;
    }
    // Adding is complete and nothing is left.
    bool IsCompleted() const {
        std::lock_guard lock(mMutex);
        return mAddingCompleted && mItems.empty();
    }
    std::size_t Count() const {
        std::lock_guard lock(mMutex);
        return mItems.size();
    }

private:
    std::optional<T> PopLocked() {
        if (mItems.empty()) return std::nullopt;
        std::optional<T> item(std::move(mItems.front()));
        mItems.pop_front();
        return item;
    }

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<T> mItems;
    bool mAddingCompleted = false;
};

}  // namespace Framework
