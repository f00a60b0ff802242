/*
 * Runs posted functions on two shared worker threads that take them from one locked queue. The
 * pool is built at the first Post and lives until static destruction. Two items may run at once,
 * so work posted in order can overlap or finish out of order.
 */
#include "chat/common/task/ChatWorkers.h"

#include "platform/engine/services/Console.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Lumenbay::Chat::Common::Task {

namespace {

class Pool {
public:
    static constexpr int kThreads = 2;

    Pool() {
        for (int i = 0; i < kThreads; ++i) mThreads.emplace_back([this](std::stop_token stop) { Run(stop); });
    }
    ~Pool() {
        for (auto& thread : mThreads) thread.request_stop();
        mWake.notify_all();
    }

    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mMutex);
            mQueue.push_back(std::move(work));
        }
        mWake.notify_one();
    }

private:
    void Run(std::stop_token stop) {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mMutex);
                mWake.wait(lock, stop, [this] { return !mQueue.empty(); });
                // The wait ends with an empty queue only after a stop request, so work still
                // queued is run before the thread leaves.
                if (mQueue.empty()) return;
                work = std::move(mQueue.front());
                mQueue.pop_front();
            }
            // The lock is already released here, so the work may itself call Post without a
            // deadlock.
            try {
                work();
            } catch (const std::exception& e) {
                Engine::Console::LogException(e);
            }
        }
    }

    std::mutex mMutex;
    std::condition_variable_any mWake;
    std::deque<std::function<void()>> mQueue;
    std::vector<std::jthread> mThreads;  // last, so they stop and join first
};

}  // namespace

void ChatWorkers::Post(std::function<void()> work) {
    static Pool pool;
    pool.Post(std::move(work));
}

}  // namespace Lumenbay::Chat::Common::Task
