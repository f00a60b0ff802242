#pragma once

#include "engine/instantiate/Stopwatch.h"
#include "framework/asset/IAssetHandle.h"
#include "platform/engine/object/SceneObject.h"

#include <cstdint>
#include <list>
#include <memory>

namespace EngineFramework {

// Finished template loads that wait to be instantiated, worked off once per
// frame within a time slice: at least one per Update while any wait, lower
// priorities first, arrival order among equals. It holds the templates'
// handles without owning them. Main thread only.
class InstantiateQueue {
public:
    using SceneObjectAsset = Framework::Asset::IAssetHandle<Engine::SceneObject>;

    InstantiateQueue() = default;
    ~InstantiateQueue();
    InstantiateQueue(const InstantiateQueue&) = delete;
    InstantiateQueue& operator=(const InstantiateQueue&) = delete;

    // The registered queue; none when there is none.
    static InstantiateQueue* Instance() noexcept { return mInstance; }

    // Registers this queue, starts its stopwatch and makes the empty list.
    void Init();
    // Milliseconds per Update; 0 or less makes one copy per Update.
    void SetMaxTimeSlice(std::int64_t milliseconds) noexcept { mMaxTimeSlice = milliseconds; }
    // Whether finished loads are routed here; Update does not look at it.
    bool Active() const noexcept { return mActive; }
    void SetActive(bool active) noexcept { mActive = active; }

    void Update();
    void Enqueue(SceneObjectAsset handle);
    void Cancel(SceneObjectAsset handle);
    // Forgets the waiting loads without completing, cancelling or releasing.
    void Clear();
    // Unregisters whichever queue is registered and drops the list.
    void Destroy();

    std::size_t Count() const noexcept { return mInstantiateQueue ? mInstantiateQueue->size() : 0; }

private:
    // The requests of the waiting loads forget this queue.
    void Unlink();

    bool mActive = true;
    static inline InstantiateQueue* mInstance = nullptr;
    std::int64_t mMaxTimeSlice = 10;
    std::unique_ptr<Stopwatch> mStopWatch;
    std::int64_t mFrameTime = 0;
    std::unique_ptr<std::list<SceneObjectAsset>> mInstantiateQueue;
};

}  // namespace EngineFramework
