#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"

#include <deque>
#include <functional>
#include <mutex>

namespace Lumenbay::Chat::Common::Dispatcher {

class MainThreadDispatcherBehaviour;

// Actions that any thread queues and the main thread runs, in queue order,
// once per frame from the component of the object "MainThreadDispatcher".
class MainThreadDispatcher {
public:
    // The one dispatcher. On the main thread a read also makes its object
    // when there is none yet or it was destroyed; the object is kept across
    // scene loads. Read it once on the main thread before other threads
    // enqueue, or their actions wait for the next such read.
    static MainThreadDispatcher& Instance();

    // Any thread.
    void Enqueue(std::function<void()> action);

    // Forgets queued actions and the object (tests).
    static void Reset();

private:
    friend class MainThreadDispatcherBehaviour;
    MainThreadDispatcher() = default;
    static MainThreadDispatcher& Storage();

    // Runs the queued actions outside the lock, also those queued meanwhile,
    // until the queue is empty. An action that throws is gone; those after
    // it stay queued for the next pass.
    void ExecuteTasks();

    std::mutex mLock;
    std::deque<std::function<void()>> mExecutionQueue;
    Engine::WeakRef<MainThreadDispatcherBehaviour> mBehaviour;
};

class MainThreadDispatcherBehaviour : public Engine::Behaviour {
protected:
    void Update() override;
};

}  // namespace Lumenbay::Chat::Common::Dispatcher
