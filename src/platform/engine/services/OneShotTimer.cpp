#include "platform/engine/services/OneShotTimer.h"

#include "framework/base/Clock.h"
#include "platform/engine/services/Console.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace Engine {

struct OneShotTimer::State {
    std::function<void()> action;
    bool cancelled = false;
    bool running = false;
    bool done = false;
    std::thread::id runner;
};

namespace {

// The timers and their one thread. Never destroyed: actions may still be
// cancelled from static destructors.
class Timers {
public:
    static Timers& Instance() {
        static auto* timers = [] {
            auto* made = new Timers();
            Framework::Clock::SetChangeListener([]() noexcept { Instance().ClockChanged(); });
            return made;
        }();
        return *timers;
    }

    // The due times are on the process clock: a moved or replaced clock
    // may have made one due, or later, without any real time passing.
    void ClockChanged() noexcept {
        { std::lock_guard lock(mLock); }
        mWake.notify_all();
    }

    void Add(std::int64_t dueNs, std::shared_ptr<OneShotTimer::State> state) {
        {
            std::lock_guard lock(mLock);
            mDue.emplace(dueNs, std::move(state));
            if (!mThread.joinable() && !mManual) mThread = std::thread([this] { Loop(); });
        }
        mWake.notify_all();
    }

    void Cancel(const std::shared_ptr<OneShotTimer::State>& state) {
        std::unique_lock lock(mLock);
        state->cancelled = true;
        if (state->running && state->runner != std::this_thread::get_id())
            mWake.wait(lock, [&] { return state->done; });
    }

    bool Pending(const OneShotTimer::State& state) {
        std::lock_guard lock(mLock);
        return !state.cancelled && !state.running && !state.done;
    }

    void SetManual(bool manual) {
        {
            std::lock_guard lock(mLock);
            mManual = manual;
            if (!manual && !mThread.joinable() && !mDue.empty()) mThread = std::thread([this] { Loop(); });
        }
        mWake.notify_all();
    }

    int FireDue() {
        int fired = 0;
        std::unique_lock lock(mLock);
        while (auto state = TakeDue()) {
            Run(lock, state);
            ++fired;
        }
        return fired;
    }

private:
    static std::int64_t Now() { return Framework::Clock::Current().MonotonicNanoseconds(); }

    // The first due timer not cancelled, marked running; none when none is
    // due. Called with the lock held.
    std::shared_ptr<OneShotTimer::State> TakeDue() {
        while (!mDue.empty() && mDue.begin()->first <= Now()) {
            auto state = std::move(mDue.begin()->second);
            mDue.erase(mDue.begin());
            if (state->cancelled) continue;
            state->running = true;
            state->runner = std::this_thread::get_id();
            return state;
        }
        return nullptr;
    }

    void Run(std::unique_lock<std::mutex>& lock, const std::shared_ptr<OneShotTimer::State>& state) {
        auto action = std::move(state->action);
        lock.unlock();
        try {
            if (action) action();
        } catch (const std::exception& e) {
            Console::LogException(e);
        }
        action = nullptr;
        lock.lock();
        state->running = false;
        state->done = true;
        mWake.notify_all();
    }

    void Loop() {
        std::unique_lock lock(mLock);
        for (;;) {
            if (mManual) {
                mWake.wait(lock);
                continue;
            }
            while (auto state = TakeDue()) Run(lock, state);
            if (mDue.empty()) {
                mWake.wait(lock);
                continue;
            }
            // Until the first due time, as far as the process clock can
            // tell; a change of that clock wakes the wait early.
            const std::int64_t wait = std::clamp<std::int64_t>(mDue.begin()->first - Now(), 0, kLongestWaitNs);
            mWake.wait_for(lock, std::chrono::nanoseconds(wait));
        }
    }

    // Bounds a single wait, keeping the deadline arithmetic far from overflow.
    static constexpr std::int64_t kLongestWaitNs = 3'600'000'000'000;

    std::mutex mLock;
    std::condition_variable mWake;
    std::multimap<std::int64_t, std::shared_ptr<OneShotTimer::State>> mDue;
    std::thread mThread;
    bool mManual = false;
};

}  // namespace

void OneShotTimer::Handle::Cancel() {
    if (mState) Timers::Instance().Cancel(mState);
}

bool OneShotTimer::Handle::Pending() const { return mState && Timers::Instance().Pending(*mState); }

OneShotTimer::Handle OneShotTimer::Start(std::int64_t milliseconds, std::function<void()> action) {
    auto state = std::make_shared<State>();
    state->action = std::move(action);
    const auto delay = milliseconds < 0 ? 0 : milliseconds;
    Timers::Instance().Add(Framework::Clock::Current().MonotonicNanoseconds() + delay * 1'000'000, state);
    return Handle(state);
}

void OneShotTimer::SetManual(bool manual) { Timers::Instance().SetManual(manual); }

int OneShotTimer::FireDue() { return Timers::Instance().FireDue(); }

}  // namespace Engine
