#pragma once

#include "engine/pool/PoolInfo.h"
#include "engine/pool/SceneObjectLoader.h"
#include "framework/objectpool/IObjectPoolManager.h"
#include "platform/engine/object/SceneObject.h"

#include <functional>
#include <map>
#include <span>
#include <string>

namespace EngineFramework {

// Pools of scene objects, each filled by a SceneObjectLoader of its own
// that survives scene loads. Main thread only.
class ObjectPoolManagerExtension {
public:
    using SceneObjectPool = Framework::ObjectPool::IObjectPool<Engine::WeakRef<Engine::SceneObject>>;
    using SuccessCallback = std::function<void()>;
    using ProgressCallback = std::function<void(float)>;

    // Creates the pools that do not exist yet; those that preload report
    // `progress` as their share of all preloaded copies, and `success`
    // comes once every preload is done (at once when none preloads).
    static void CreateSceneObjectPool(Framework::ObjectPool::IObjectPoolManager* objectPoolManager,
                                      std::span<const PoolInfo> poolInfos, SuccessCallback success,
                                      ProgressCallback progress);
    // Destroys the pool and its loader.
    static void DestroySceneObjectPool(Framework::ObjectPool::IObjectPoolManager* objectPoolManager,
                                       SceneObjectPool* pool);
    // Destroys every loader (a failure is logged and the rest go) and
    // forgets them; the pools stay with the pool manager.
    static void Destroy();

    // For tests.
    static SceneObjectLoader* Loader(const std::string& name);

private:
    static std::map<std::string, Engine::WeakRef<SceneObjectLoader>, std::less<>>& Loaders();
};

}  // namespace EngineFramework
