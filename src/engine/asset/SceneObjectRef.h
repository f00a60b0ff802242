#pragma once

#include "framework/asset/IAssetHandle.h"
#include "platform/engine/object/SceneObject.h"

#include <cstddef>
#include <cstdint>

namespace EngineFramework {

// Owns the asset handle of each template that has a live copy in the scene,
// and releases it once the engine has destroyed that copy, unless the
// handle's owner released it first. One batched liveness query per frame.
// Main thread only.
class SceneObjectRef {
public:
    static constexpr float DelayReductionStep = 3.0f;
    static constexpr std::size_t MinKeepCount = 3;

    // Tracks a copy made from the template `assetHandle` loaded. An inactive
    // copy is woken once, keeping its parent and world placement. Raises
    // ArgumentNullException for no handle and InvalidOperationException for
    // one that is not a pooled record.
    static void Init(Engine::SceneObject& sceneObject, Framework::Asset::IAssetHandle<Engine::SceneObject> assetHandle);
    // The owner released the handle of instance `handleId`: forget the
    // entry at the next Tick without releasing again.
    static void SetManualReleasedHandle(std::int32_t handleId);
    // Releases, last to first, the handles whose copies are gone. After a
    // release throws, the entries not yet visited are still tracked.
    static void Tick();
    // Releases the handles still tracked, forgets every entry and frees the buffers.
    static void CleanUp();

    // For tests.
    static std::size_t TrackedCount();
    static std::size_t BufferLength();
};

}  // namespace EngineFramework
