#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

// Actions posted from any thread, run on the main thread in posting order
// when the frame drains the queue. An action posted while the queue drains
// waits for the next drain.
class MainThreadQueue {
public:
    // Any thread; an empty action is ignored.
    void Post(std::function<void()> action);
    // Main thread. An exception from an action is reported to the console
    // and the next action runs.
    void Drain();
    // Drops what is waiting; any thread.
    void Clear();

private:
    std::mutex mMutex;
    std::vector<std::function<void()>> mQueue;
    std::vector<std::function<void()>> mDraining;  // main thread only
};

}  // namespace Engine
