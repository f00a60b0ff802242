#pragma once

#include <functional>

namespace Lumenbay::Chat::Common::Task {

// The chat library's own small pool of worker threads, for results that
// must complete off the main thread and off the transport's worker.
class ChatWorkers {
public:
    // Any thread. An exception from the work is written to the console.
    static void Post(std::function<void()> work);
};

}  // namespace Lumenbay::Chat::Common::Task
