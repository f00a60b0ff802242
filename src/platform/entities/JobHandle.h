#pragma once

#include "platform/engine/object/Transform.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace Engine::Entities {

// The installed oneTBB is not built for the thread sanitizer, which cannot
// see its hand-offs: a sanitized build runs every job on plain threads.
inline constexpr bool kInstrumentedThreads =
#if defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

// Where scheduled jobs run: oneTBB by default (plain threads in a sanitized
// build). Tests may run them on plain
// threads, which the thread sanitizer can see into.
class JobExecutor {
public:
    class Running {
    public:
        virtual ~Running() = default;
        // Returns once every part has run; called once, on the main thread.
        virtual void Wait() = 0;
    };

    virtual ~JobExecutor() = default;
    // Starts part(i) for every i in 0..count and returns at once; parts may
    // run side by side.
    virtual std::unique_ptr<Running> Start(std::size_t count, std::function<void(std::size_t)> part) = 0;

    // The executor new jobs go to; main thread.
    static JobExecutor& Current();
    static JobExecutor& Tbb();
    // A few std::threads per job, which the thread sanitizer sees into.
    static JobExecutor& Instrumented();
};

// While alive, jobs scheduled go to `executor`.
class ScopedJobExecutor {
public:
    explicit ScopedJobExecutor(JobExecutor& executor);
    ~ScopedJobExecutor();
    ScopedJobExecutor(const ScopedJobExecutor&) = delete;
    ScopedJobExecutor& operator=(const ScopedJobExecutor&) = delete;

private:
    JobExecutor* mPrevious;
};

// Runs each job on up to `threads` std::threads of its own. Waiting
// rethrows the first exception a part raised.
class ThreadJobExecutor final : public JobExecutor {
public:
    explicit ThreadJobExecutor(std::size_t threads) : mThreads(threads == 0 ? 1 : threads) {}
    std::unique_ptr<Running> Start(std::size_t count, std::function<void(std::size_t)> part) override;

private:
    std::size_t mThreads;
};

namespace Detail {
class ScheduledJob;
}

// A job that runs on its own while the main thread goes on. Copies share
// the job; it lives until the last copy goes and the job has finished.
// Main thread only.
class JobHandle {
public:
    JobHandle() = default;
    explicit JobHandle(std::shared_ptr<Detail::ScheduledJob> job) : mJob(std::move(job)) {}

    // Waits for the job and releases what it held; nothing for an empty
    // handle or a job already completed.
    void Complete();
    // True for an empty handle and once Complete has run.
    bool IsCompleted() const noexcept;

private:
    std::shared_ptr<Detail::ScheduledJob> mJob;
};

namespace Detail {

// The running job: its parts, what it owns, and the transforms it marks.
class ScheduledJob final : public PendingTransformJob {
public:
    ~ScheduledJob();
    void Complete() noexcept override;
    bool IsCompleted() const noexcept { return mCompleted; }

    // Marks every transform (and its parents, whose rotations the job
    // reads); a transform held by another pending job completes that one
    // first. Before Start.
    void Hold(Transform& transform);
    // Runs part(i) for i in 0..count; `owned` goes with the job.
    void Start(std::size_t count, std::function<void(std::size_t)> part, std::shared_ptr<const void> owned);

private:
    std::unique_ptr<JobExecutor::Running> mRunning;
    std::shared_ptr<const void> mOwned;
    std::vector<Transform*> mHeld;
    bool mCompleted = false;
};

}  // namespace Detail

// Schedules job.Execute() as one part.
template <class Job>
JobHandle Schedule(Job job) {
    auto owned = std::make_shared<Job>(std::move(job));
    auto scheduled = std::make_shared<Detail::ScheduledJob>();
    Job* target = owned.get();
    scheduled->Start(1, [target](std::size_t) { target->Execute(); }, std::move(owned));
    return JobHandle(std::move(scheduled));
}

}  // namespace Engine::Entities
