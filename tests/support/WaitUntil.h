#pragma once

#include <chrono>
#include <thread>

namespace Testing {

// Runs `step` (a frame, say) until `done` holds, for at most `timeout` of
// real time; whether it came to hold.
template <class Done, class Step>
bool WaitUntil(Done&& done, Step&& step, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace Testing
