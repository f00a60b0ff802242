/*
 * Spreads the instantiation of finished template loads over frames. Enqueue files a handle by
 * priority and tells its request which queue holds it; Update takes handles from the front and
 * passes them to AssetManagerExtension until the time slice is used up. Cancel takes out one
 * handle, while Clear and Destroy drop the whole list after cutting the requests' back pointers.
 * Init has to run before an Update that finds work, because Update reads the stopwatch.
 */
#include "engine/instantiate/InstantiateQueue.h"

#include "engine/instantiate/AssetManagerExtension.h"
#include "engine/instantiate/LoadSceneObjectHandle.h"

namespace EngineFramework {

// The handles may be gone by now (a queue outliving the registry at exit);
// Destroy and Clear are where the requests forget their queue.
InstantiateQueue::~InstantiateQueue() {
    if (mInstance == this) mInstance = nullptr;
}

void InstantiateQueue::Init() {
    mInstance = this;
    mStopWatch = std::make_unique<Stopwatch>();
    mStopWatch->Start();
    mInstantiateQueue = std::make_unique<std::list<SceneObjectAsset>>();
}

void InstantiateQueue::Update() {
    if (!mInstantiateQueue || mInstantiateQueue->empty()) return;
    // The stopwatch keeps running between frames, so the slice is a difference: starting at 5000
    // with a slice of 10, the loop stops at the first reading of 5010 or more.
    mFrameTime = mStopWatch->ElapsedMilliseconds();
    while (!mInstantiateQueue->empty()) {
        // Copied because pop_front destroys the element, and popped before the call below so that
        // the list may change during it.
        const SceneObjectAsset handle = mInstantiateQueue->front();
        mInstantiateQueue->pop_front();
        if (handle->IsReferenced()) {
            LoadSceneObjectHandle* request = LoadSceneObjectHandle::FromUserData(handle->UserData());
            if (request != nullptr && request->Queue() == this) request->OnAddToInstantiateQueue(nullptr);
        }
        AssetManagerExtension::ContinueProcessHandleInstantiate(handle, false);
        if (mStopWatch->ElapsedMilliseconds() - mFrameTime >= mMaxTimeSlice) break;
    }
}

void InstantiateQueue::Enqueue(SceneObjectAsset handle) {
    if (!handle) return;
    if (LoadSceneObjectHandle* request = LoadSceneObjectHandle::FromUserData(handle->UserData())) {
        request->OnAddToInstantiateQueue(this);
    }
    if (!mInstantiateQueue) mInstantiateQueue = std::make_unique<std::list<SceneObjectAsset>>();
    // From the tail: equal priorities, the common case, insert at once.
    const std::int32_t priority = handle->Priority();
    // Only strictly greater priorities are passed: with 1, 3, 3, 5 waiting, a new 3 moves ahead of
    // the 5 and stays behind both older 3s.
    auto it = mInstantiateQueue->end();
    while (it != mInstantiateQueue->begin() && (*std::prev(it))->Priority() > priority) --it;
    mInstantiateQueue->insert(it, handle);
}

void InstantiateQueue::Cancel(SceneObjectAsset handle) {
    if (!handle || !mInstantiateQueue) return;
    for (auto it = mInstantiateQueue->begin(); it != mInstantiateQueue->end(); ++it) {
        if (*it == handle) {
            mInstantiateQueue->erase(it);
            return;
        }
    }
}

void InstantiateQueue::Clear() {
    if (!mInstantiateQueue) return;
    // Unlink finds the requests through the list, so it has to run before the list is emptied.
    Unlink();
    mInstantiateQueue->clear();
}

void InstantiateQueue::Destroy() {
    mInstance = nullptr;
    Unlink();
    mInstantiateQueue.reset();
    mStopWatch.reset();
}

void InstantiateQueue::Unlink() {
    if (!mInstantiateQueue) return;
    for (const SceneObjectAsset& handle : *mInstantiateQueue) {
        if (!handle->IsReferenced()) continue;
        LoadSceneObjectHandle* request = LoadSceneObjectHandle::FromUserData(handle->UserData());
        if (request != nullptr && request->Queue() == this) request->OnAddToInstantiateQueue(nullptr);
    }
}

}  // namespace EngineFramework
