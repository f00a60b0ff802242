#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine {

// One-shot timers whose actions run on one timer thread, on the process
// clock (Framework::Clock::Current()). In manual mode (tests) no thread runs
// them: FireDue runs the due ones on the caller's thread.
class OneShotTimer {
public:
    struct State;

    // Cancels the timer when asked; dropping a handle does not.
    class Handle {
    public:
        Handle() = default;
        // The action will not start after this returns; when it is running
        // on the timer thread, waits until it has finished (unless called
        // from that action itself).
        void Cancel();
        // Started and neither run, running nor cancelled.
        bool Pending() const;
        explicit operator bool() const noexcept { return mState != nullptr; }

    private:
        friend class OneShotTimer;
        explicit Handle(std::shared_ptr<State> state) : mState(std::move(state)) {}
        std::shared_ptr<State> mState;
    };

    // Runs `action` once `milliseconds` (at least 0) have passed. Any thread.
    static Handle Start(std::int64_t milliseconds, std::function<void()> action);

    // Switches manual mode on or off; pending timers stay.
    static void SetManual(bool manual);
    // Manual mode: runs every due timer, in due order, on this thread;
    // answers how many ran.
    static int FireDue();
};

}  // namespace Engine
