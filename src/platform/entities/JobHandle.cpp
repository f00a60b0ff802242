/*
 * Starts a job's numbered parts in the background, on oneTBB or plain threads, and joins them when
 * the job completes. A ScheduledJob marks its transforms, hands its parts to the current executor
 * and keeps the Running it gets back. Completion goes the other way: wait for the parts, clear the
 * marks, drop the Running, then release the data the parts used. The override pointer and the
 * marks have no lock and rely on main-thread use, while the serial counter is atomic.
 */
#include "platform/entities/JobHandle.h"

#include "platform/entities/Jobs.h"

#include "platform/engine/services/Console.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace Engine::Entities {

namespace {

// Grain size of the parallel loop: a range of 256 parts or fewer is not split further, so a small
// job stays in one batch.
constexpr std::size_t kPartsPerBatch = 256;

class TbbExecutor final : public JobExecutor {
public:
    std::unique_ptr<Running> Start(std::size_t count, std::function<void(std::size_t)> part) override {
        auto running = std::make_unique<TbbRunning>();
        // The closure owns count and part, because Start returns before the task has run.
        running->group->run([count, part = std::move(part)] {
            // Parts are small (one transform hierarchy): batches keep the
            // hand-offs between threads from outweighing the work.
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, kPartsPerBatch), [&](const tbb::blocked_range<std::size_t>& r) {
                for (std::size_t i = r.begin(); i != r.end(); ++i) part(i);
            });
        });
        return running;
    }

private:
    struct TbbRunning final : Running {
        // The group may not go while its task runs.
        ~TbbRunning() override {
            // A task group must be waited on before it is destroyed, and that wait can rethrow a
            // part's exception, which must not leave a destructor.
            try {
                group->wait();
            } catch (...) {
                Console::LogCurrentException();
            }
        }
        void Wait() override { group->wait(); }
        std::unique_ptr<tbb::task_group> group = std::make_unique<tbb::task_group>();
    };
};

struct ThreadRunning final : JobExecutor::Running {
    ~ThreadRunning() override {
        try {
            Wait();
        } catch (...) {
            Console::LogCurrentException();
        }
    }
    void Wait() override {
        for (std::thread& t : threads) {
            // The destructor waits again after an explicit Wait; joined threads are skipped then.
            if (t.joinable()) t.join();
        }
        // Every thread is joined by now, so failure needs no lock. Taking it out keeps the
        // destructor's second Wait from raising it again.
        if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    }
    std::vector<std::thread> threads;
    // The first exception of a part; the other parts still run.
    std::mutex failureMutex;
    std::exception_ptr failure;
};

constexpr std::size_t kInstrumentedThreadCount = 4;

// A count, not a flag, so that nested SerialScopes stay serial until the outermost one ends.
std::atomic<int> gSerialScopes{0};

// Null means that Current picks the build's default.
JobExecutor* gCurrent = nullptr;

}  // namespace

JobExecutor& JobExecutor::Tbb() {
    static TbbExecutor executor;
    return executor;
}

JobExecutor& JobExecutor::Instrumented() {
    static ThreadJobExecutor executor(kInstrumentedThreadCount);
    return executor;
}

JobExecutor& JobExecutor::Current() {
    if (gCurrent) return *gCurrent;
    return kInstrumentedThreads ? Instrumented() : Tbb();
}

// The old pointer is saved before it is replaced, so nested scopes must end in reverse order.
ScopedJobExecutor::ScopedJobExecutor(JobExecutor& executor) : mPrevious(gCurrent) { gCurrent = &executor; }

ScopedJobExecutor::~ScopedJobExecutor() { gCurrent = mPrevious; }

std::unique_ptr<JobExecutor::Running> ThreadJobExecutor::Start(std::size_t count,
                                                               std::function<void(std::size_t)> part) {
    auto running = std::make_unique<ThreadRunning>();
    // Threads claim indices from this shared counter, so each part runs once and a slow part does
    // not hold up the rest.
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(part));
    // With mThreads 4, two parts start two threads; zero parts still start one, which finds index
    // 0 out of range and ends.
    const std::size_t threads = std::min(mThreads, std::max<std::size_t>(count, 1));
    // Stays valid while the threads run, because the heap-allocated ThreadRunning joins them
    // before its members go.
    ThreadRunning* state = running.get();
    for (std::size_t t = 0; t < threads; ++t) {
        running->threads.emplace_back([next, shared, count, state] {
            for (std::size_t i = next->fetch_add(1); i < count; i = next->fetch_add(1)) {
                try {
                    (*shared)(i);
                } catch (...) {
                    const std::lock_guard lock(state->failureMutex);
                    if (!state->failure) state->failure = std::current_exception();
                }
            }
        });
    }
    return running;
}

void JobHandle::Complete() {
    if (mJob) mJob->Complete();
}

bool JobHandle::IsCompleted() const noexcept { return !mJob || mJob->IsCompleted(); }

namespace Detail {

// Held transforms point back at this job, so it must clear their marks before it goes.
ScheduledJob::~ScheduledJob() { Complete(); }

void ScheduledJob::Hold(Transform& transform) {
    for (Transform* t = &transform; t; t = t->Parent()) {
        PendingTransformJob* other = t->PendingJob();
        // Already marked, perhaps through a sibling: it is not listed twice, but the climb to the
        // root goes on.
        if (other == this) continue;
        if (other) other->Complete();
        t->SetPendingJob(this);
        mHeld.push_back(t);
    }
}

void ScheduledJob::Start(std::size_t count, std::function<void(std::size_t)> part, std::shared_ptr<const void> owned) {
    // Stored before the parts start, since they may reach into it through a raw pointer.
    mOwned = std::move(owned);
    // A part that throws is reported; the others still run.
    mRunning = JobExecutor::Current().Start(count, [part = std::move(part)](std::size_t i) {
        try {
            part(i);
        } catch (...) {
            Console::LogCurrentException();
        }
    });
}

void ScheduledJob::Complete() noexcept {
    if (mCompleted) return;
    // Set before waiting, so a further call returns at once.
    mCompleted = true;
    // The executor's own failure cannot leave a noexcept wait: it is
    // reported, and the held transforms are let go all the same.
    try {
        if (mRunning) mRunning->Wait();
    } catch (...) {
        Console::LogCurrentException();
    }
    for (Transform* t : mHeld) {
        // Clears only this job's own mark.
        if (t->PendingJob() == this) t->SetPendingJob(nullptr);
    }
    mHeld.clear();
    // Goes before mOwned: destroying the Running waits for parts that may still use that data.
    mRunning.reset();
    mOwned.reset();
}

}  // namespace Detail

namespace Jobs {

// The control limits oneTBB to one thread; the counter does the same for RunParts, which does not
// go through oneTBB.
SerialScope::SerialScope() : mControl(tbb::global_control::max_allowed_parallelism, 1) { ++gSerialScopes; }

SerialScope::~SerialScope() { --gSerialScopes; }

namespace Detail {

bool SerialOnly() noexcept { return gSerialScopes.load() > 0; }

// Run inline, an exception stops the remaining parts; on threads they still run and the first
// exception is rethrown at the end.
void RunParts(std::size_t count, const std::function<void(std::size_t)>& part) {
    if (SerialOnly() || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) part(i);
        return;
    }
    JobExecutor::Instrumented().Start(count, part)->Wait();
}

}  // namespace Detail
}  // namespace Jobs

}  // namespace Engine::Entities
