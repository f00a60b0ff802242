/*
 * Runs queued jobs on one background thread and keeps the process's list of packages. A job passes
 * through TrySchedule into the Worker's priority queue, and Loop runs one at a time. workerMutex
 * guards only the worker pointer, so other threads may schedule, while the package list has no
 * lock and belongs to the main thread. Initialize must come before CreatePackage and Schedule, and
 * can start a new worker after Destroy.
 */
#include "platform/packages/runtime/ContentPackages.h"

#include "framework/base/Exceptions.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>

namespace Packages {
namespace {

struct Job {
    std::uint32_t priority;
    std::uint64_t sequence;
    std::function<void()> work;
    // With (priority, sequence) jobs (1, 0), (5, 1) and (5, 2) queued, they run as (5, 1), (5, 2),
    // (1, 0).
    bool operator<(const Job& other) const {
        // std::priority_queue pops the largest: higher priority, then the earlier request.
        return priority != other.priority ? priority < other.priority : sequence > other.sequence;
    }
};

class Worker {
public:
    Worker() : mThread([this] { Loop(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mMutex);
            mStop = true;
            mJobs = {};
        }
        mWake.notify_one();
        mThread.join();
    }
    void Push(std::uint32_t priority, std::function<void()> work) {
        {
            std::lock_guard lock(mMutex);
            mJobs.push({priority, mSequence++, std::move(work)});
        }
        mWake.notify_one();
    }

private:
    void Loop() {
        std::unique_lock lock(mMutex);
        while (true) {
            mWake.wait(lock, [this] { return mStop || !mJobs.empty(); });
            if (mStop) return;
            // top() is const, so the cast is what lets the closure be moved instead of copied. The
            // move leaves priority and sequence intact, so pop() still orders the heap correctly.
            auto job = std::move(const_cast<Job&>(mJobs.top()));
            mJobs.pop();
            lock.unlock();
            // The lock is off here so that the job can itself push. An exception leaving it would
            // end the process through std::terminate.
            job.work();
            // Destroys the captures before relocking, since a destructor among them that pushes
            // would block on mMutex.
            job.work = nullptr;
            lock.lock();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::priority_queue<Job> mJobs;
    std::uint64_t mSequence = 0;
    bool mStop = false;
    // Declared last: Loop starts during construction and uses the members above.
    std::thread mThread;
};

struct State {
    // The worker is reached from the HTTP worker too (transfers that land).
    std::mutex workerMutex;
    std::unique_ptr<Worker> worker;
    std::vector<std::shared_ptr<ResourcePackage>> packages;
};

State& TheState() {
    static State state;
    return state;
}

std::atomic<bool> gSyncLoadInAsyncLoad{false};

}  // namespace

void ContentPackages::Initialize() {
    auto& s = TheState();
    std::lock_guard lock(s.workerMutex);
    if (!s.worker) s.worker = std::make_unique<Worker>();
}

bool ContentPackages::IsInitialized() {
    auto& s = TheState();
    std::lock_guard lock(s.workerMutex);
    return s.worker != nullptr;
}

void ContentPackages::Destroy() {
    auto& s = TheState();
    // Fetches in flight end at once, so nothing waits on the network here;
    // the join waits only for the job the worker is running.
    for (const auto& p : s.packages) p->CancelFetches();
    std::unique_ptr<Worker> worker;
    {
        std::lock_guard lock(s.workerMutex);
        // Takes the worker out here and joins it after unlocking. A running job that calls
        // TrySchedule then gets false; joining under workerMutex would deadlock with it.
        worker = std::move(s.worker);
    }
    worker.reset();
    s.packages.clear();
}

std::shared_ptr<ResourcePackage> ContentPackages::CreatePackage(std::string_view name) {
    if (!IsInitialized()) throw Framework::InvalidOperationException("The content-package library is not initialised.");
    if (GetPackage(name)) throw Framework::InvalidOperationException("Package " + std::string(name) + " already exists.");
    auto package = std::make_shared<ResourcePackage>(std::string(name));
    TheState().packages.push_back(package);
    return package;
}

std::shared_ptr<ResourcePackage> ContentPackages::GetPackage(std::string_view name) {
    for (const auto& p : TheState().packages) {
        if (p->PackageName() == name) return p;
    }
    return nullptr;
}

std::vector<std::shared_ptr<ResourcePackage>> ContentPackages::GetAllPackages() { return TheState().packages; }

bool ContentPackages::SyncLoadAssetInAsyncLoadBundle() { return gSyncLoadInAsyncLoad.load(); }
void ContentPackages::SetSyncLoadAssetInAsyncLoadBundle(bool enabled) { gSyncLoadInAsyncLoad.store(enabled); }

void ContentPackages::Schedule(std::uint32_t priority, std::function<void()> job) {
    if (!TrySchedule(priority, std::move(job))) {
        throw Framework::InvalidOperationException("The content-package library is not initialised.");
    }
}

bool ContentPackages::TrySchedule(std::uint32_t priority, std::function<void()> job) {
    auto& s = TheState();
    std::lock_guard lock(s.workerMutex);
    if (!s.worker) return false;
    // Pushing under workerMutex keeps Destroy from taking the worker between the check and the
    // push.
    s.worker->Push(priority, std::move(job));
    return true;
}

}  // namespace Packages
