/*
 * Runs posted tasks in order of arrival on a bounded set of threads. Post queues a task and may
 * add a thread, Work takes tasks until told to stop, and one mutex guards the queue and the
 * counters.
 */
#include "net/diagnostics/DiagnosticsPool.h"

#include <algorithm>

namespace NetworkDiagnostics {

DiagnosticsPool::DiagnosticsPool(int threads) : mThreadCount(std::max(threads, 1)) {}

DiagnosticsPool::~DiagnosticsPool() {
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mWake.notify_all();
    for (std::thread& t : mThreads) t.join();
}

void DiagnosticsPool::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mMutex);
        mTasks.push_back(std::move(task));
        // Threads are added one per post up to the limit.
        if (static_cast<int>(mThreads.size()) < mThreadCount) mThreads.emplace_back([this] { Work(); });
    }
    mWake.notify_one();
}

bool DiagnosticsPool::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mMutex);
    return mIdle.wait_for(lock, timeout, [this] { return mTasks.empty() && mBusy == 0; });
}

void DiagnosticsPool::Work() {
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStopping || !mTasks.empty(); });
        // Stopping ends a worker once the queue is empty, so queued tasks still run.
        if (mTasks.empty()) return;
        auto task = std::move(mTasks.front());
        mTasks.pop_front();
        ++mBusy;
        lock.unlock();
        task();
        lock.lock();
        --mBusy;
        if (mTasks.empty() && mBusy == 0) mIdle.notify_all();
    }
}

}  // namespace NetworkDiagnostics
