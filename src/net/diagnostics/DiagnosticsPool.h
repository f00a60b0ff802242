#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace NetworkDiagnostics {

// A fixed set of worker threads for the runs, started at the first task.
class DiagnosticsPool {
public:
    explicit DiagnosticsPool(int threads);
    ~DiagnosticsPool();
    DiagnosticsPool(const DiagnosticsPool&) = delete;
    DiagnosticsPool& operator=(const DiagnosticsPool&) = delete;

    // A task must not throw.
    void Post(std::function<void()> task);
    // Whether every task posted so far has ended within `timeout`.
    bool WaitIdle(std::chrono::milliseconds timeout);

private:
    void Work();

    const int mThreadCount;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::deque<std::function<void()>> mTasks;
    int mBusy = 0;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

}  // namespace NetworkDiagnostics
