/*
 * Collects actions under a lock and runs them outside it.
 */
#include "platform/engine/routine/MainThreadQueue.h"

#include "platform/engine/services/Console.h"

namespace Engine {

void MainThreadQueue::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(mMutex);
    mQueue.push_back(std::move(action));
}

void MainThreadQueue::Drain() {
    {
        std::lock_guard lock(mMutex);
        // Only the swap is locked, so an action may itself call Post without deadlock; mDraining
        // is empty here, which leaves mQueue empty for new posts.
        mDraining.swap(mQueue);
    }
    for (auto& action : mDraining) {
        try {
            action();
        } catch (...) {
            Console::LogCurrentException();
        }
    }
    // Kept, with its capacity, for the posts of the next frame.
    mDraining.clear();
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(mMutex);
    mQueue.clear();
}

}  // namespace Engine
