/*
 * Holds a locked queue of actions that any thread fills and the main thread drains. Enqueue only
 * appends; the behaviour's Update calls ExecuteTasks, which takes the queue in batches and runs
 * them unlocked. Instance() attaches that behaviour on the main thread, while Storage() gives the
 * same dispatcher without touching the scene.
 */
#include "chat/common/dispatcher/MainThreadDispatcher.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"

#include <utility>

namespace Lumenbay::Chat::Common::Dispatcher {

MainThreadDispatcher& MainThreadDispatcher::Storage() {
    static MainThreadDispatcher instance;
    return instance;
}

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    MainThreadDispatcher& instance = Storage();
    // The thread test comes first so that this call never reads mBehaviour, which has no lock
    // here, on another thread.
    if (Engine::IsMainThread() && !instance.mBehaviour) {
        Engine::SceneObject& object = Engine::SceneObject::Create("MainThreadDispatcher");
        object.KeepAcrossSceneLoads();
        instance.mBehaviour = &object.AddComponent<MainThreadDispatcherBehaviour>();
    }
    return instance;
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    std::lock_guard lock(mLock);
    mExecutionQueue.push_back(std::move(action));
}

void MainThreadDispatcher::ExecuteTasks() {
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mLock);
            if (mExecutionQueue.empty()) return;
            // Swapping empties the shared queue in one step, so actions can call Enqueue without
            // deadlocking on mLock.
            batch.swap(mExecutionQueue);
        }
        while (!batch.empty()) {
            auto action = std::move(batch.front());
            batch.pop_front();
            try {
                if (action) action();
            } catch (...) {
                std::lock_guard lock(mLock);
                // With A, B, C queued and B throwing, C goes back ahead of anything queued
                // meanwhile, so order holds.
                mExecutionQueue.insert(mExecutionQueue.begin(), std::make_move_iterator(batch.begin()),
                                       std::make_move_iterator(batch.end()));
                throw;
            }
        }
    }
}

void MainThreadDispatcher::Reset() {
    // Storage() rather than Instance(), which could create an object just to destroy it.
    MainThreadDispatcher& instance = Storage();
    std::lock_guard lock(instance.mLock);
    instance.mExecutionQueue.clear();
    if (auto* behaviour = instance.mBehaviour.Get()) Engine::Destroy(&behaviour->GetSceneObject());
    instance.mBehaviour = {};
}

void MainThreadDispatcherBehaviour::Update() { MainThreadDispatcher::Instance().ExecuteTasks(); }

}  // namespace Lumenbay::Chat::Common::Dispatcher
