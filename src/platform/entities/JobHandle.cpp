#include "platform/entities/JobHandle.h"

#include "platform/engine/services/Console.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace Engine::Entities {

namespace {

constexpr std::size_t kPartsPerBatch = 256;

class TbbExecutor final : public JobExecutor {
public:
    std::unique_ptr<Running> Start(std::size_t count, std::function<void(std::size_t)> part) override {
        auto running = std::make_unique<TbbRunning>();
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
    ~ThreadRunning() override { Wait(); }
    void Wait() override {
        for (std::thread& t : threads) {
            if (t.joinable()) t.join();
        }
    }
    std::vector<std::thread> threads;
};

JobExecutor* gCurrent = nullptr;

}  // namespace

JobExecutor& JobExecutor::Tbb() {
    static TbbExecutor executor;
    return executor;
}

JobExecutor& JobExecutor::Current() { return gCurrent ? *gCurrent : Tbb(); }

ScopedJobExecutor::ScopedJobExecutor(JobExecutor& executor) : mPrevious(gCurrent) { gCurrent = &executor; }

ScopedJobExecutor::~ScopedJobExecutor() { gCurrent = mPrevious; }

std::unique_ptr<JobExecutor::Running> ThreadJobExecutor::Start(std::size_t count,
                                                               std::function<void(std::size_t)> part) {
    auto running = std::make_unique<ThreadRunning>();
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(part));
    const std::size_t threads = std::min(mThreads, std::max<std::size_t>(count, 1));
    for (std::size_t t = 0; t < threads; ++t) {
        running->threads.emplace_back([next, shared, count] {
            for (std::size_t i = next->fetch_add(1); i < count; i = next->fetch_add(1)) (*shared)(i);
        });
    }
    return running;
}

void JobHandle::Complete() {
    if (mJob) mJob->Complete();
}

bool JobHandle::IsCompleted() const noexcept { return !mJob || mJob->IsCompleted(); }

namespace Detail {

ScheduledJob::~ScheduledJob() { Complete(); }

void ScheduledJob::Hold(Transform& transform) {
    for (Transform* t = &transform; t; t = t->Parent()) {
        PendingTransformJob* other = t->PendingJob();
        if (other == this) continue;
        if (other) other->Complete();
        t->SetPendingJob(this);
        mHeld.push_back(t);
    }
}

void ScheduledJob::Start(std::size_t count, std::function<void(std::size_t)> part, std::shared_ptr<const void> owned) {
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
    mCompleted = true;
    if (mRunning) mRunning->Wait();
    for (Transform* t : mHeld) {
        if (t->PendingJob() == this) t->SetPendingJob(nullptr);
    }
    mHeld.clear();
    mRunning.reset();
    mOwned.reset();
}

}  // namespace Detail

}  // namespace Engine::Entities
