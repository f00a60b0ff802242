/*
 * Creates pools of scene objects whose copies come from a loader, one loader per pool name, found
 * through a shared map of weak references. A create call first counts the copies to preload, then
 * makes each missing pool with callbacks that draw new copies from its loader and park returned
 * ones beneath it. For a preloading pool the capacity is queued on the loader, whose completion
 * callback hands the finished copies to the pool and advances the progress shared by the whole
 * call. Teardown goes through the same map, for one pool or for all loaders.
 */
#include "engine/pool/ObjectPoolManagerExtension.h"

#include "engine/pool/PersistSceneObjectComponent.h"
#include "framework/base/Exceptions.h"
#include "framework/log/Log.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/Engine.h"

#include <exception>
#include <memory>
#include <set>

namespace EngineFramework {
namespace {

using SceneObjectRef = Engine::WeakRef<Engine::SceneObject>;

// One create call's progress, held by shared pointer because the loaders' callbacks run after that
// call has returned.
struct Preload {
    std::int32_t totalCount = 0;
    std::int32_t currentCount = 0;
    ObjectPoolManagerExtension::SuccessCallback success;
    ObjectPoolManagerExtension::ProgressCallback progress;
};

// The names are set before any load can start, since the loader takes its package and asset from
// them.
SceneObjectLoader& NewLoader(const PoolInfo& info) {
    Engine::SceneObject& object = Engine::SceneObject::Create(info.Name());
    auto& loader = object.AddComponent<SceneObjectLoader>();
    loader.SetPackageName(info.PackageName());
    loader.SetAssetName(info.AssetName());
    loader.SetMaxTimeSlice(info.TimeSlice());
    object.AddComponent<PersistSceneObjectComponent>();
    return loader;
}

}  // namespace

// An entry does not keep its loader alive, so a name can be present while its loader is already
// gone.
std::map<std::string, Engine::WeakRef<SceneObjectLoader>, std::less<>>& ObjectPoolManagerExtension::Loaders() {
    static std::map<std::string, Engine::WeakRef<SceneObjectLoader>, std::less<>> loaders;
    return loaders;
}

// Null means either an unknown name or a loader that has been destroyed.
SceneObjectLoader* ObjectPoolManagerExtension::Loader(const std::string& name) {
    auto it = Loaders().find(name);
    return it == Loaders().end() ? nullptr : it->second.Get();
}

void ObjectPoolManagerExtension::CreateSceneObjectPool(Framework::ObjectPool::IObjectPoolManager* objectPoolManager,
                                                       std::span<const PoolInfo> poolInfos, SuccessCallback success,
                                                       ProgressCallback progress) {
    // Tested before the manager, so an empty list succeeds even with a null manager.
    if (poolInfos.empty()) {
        if (success) success();
        return;
    }
    if (objectPoolManager == nullptr) throw Framework::ArgumentNullException("objectPoolManager");

    auto preload = std::make_shared<Preload>();
    preload->success = std::move(success);
    preload->progress = std::move(progress);
    bool anyPreload = false;
    // A name met twice in one call makes one pool, so it counts once.
    std::set<std::string, std::less<>> counted;
    // The total must be complete before any pool is filled, or the first progress report would
    // divide by too small a number. Pools that exist already are left out because the second loop
    // skips them too.
    for (const PoolInfo& info : poolInfos) {
        if (!info.PreLoad() || objectPoolManager->HasObjectPool<SceneObjectRef>(info.Name())) continue;
        if (!counted.insert(info.Name()).second) continue;
        preload->totalCount += info.Capacity();
        anyPreload = true;
    }

    for (const PoolInfo& info : poolInfos) {
        if (objectPoolManager->GetObjectPool<SceneObjectRef>(info.Name()) != nullptr) continue;
        Engine::WeakRef<SceneObjectLoader>& slot = Loaders()[info.Name()];
        // A live loader left under this name is reused with the names it already has; a dead one
        // is replaced.
        if (slot.Get() == nullptr) slot = &NewLoader(info);
        const Engine::WeakRef<SceneObjectLoader> loader = slot;

        objectPoolManager->CreateObjectPool<SceneObjectRef>(
            info.Name(), false, info.Capacity(),
            [loader](SceneObjectPool&, const std::string&) -> SceneObjectRef {
                // The callbacks hold the loader weakly because the pool can outlive it; without a
                // loader the pool receives an empty reference.
                SceneObjectLoader* live = loader.Get();
                return live != nullptr ? SceneObjectRef(live->Instantiate()) : SceneObjectRef();
            },
            [](SceneObjectPool&, const std::string&, const SceneObjectRef& object) { Engine::Destroy(object.Get()); },
            [](SceneObjectPool&, const std::string&, const SceneObjectRef& object) {
                if (Engine::SceneObject* live = object.Get()) live->SetActive(true);
            },
            [loader](SceneObjectPool&, const std::string&, const SceneObjectRef& object) {
                Engine::SceneObject* live = object.Get();
                if (live == nullptr) return;
                // A returned copy goes back under the loader, which survives scene loads, instead
                // of staying with a parent that may not.
                if (SceneObjectLoader* owner = loader.Get()) live->GetTransform().SetParent(&owner->GetTransform());
                live->SetActive(false);
            });

        if (!info.PreLoad()) continue;
        SceneObjectLoader& filling = *loader.Get();
        // Only queues the copies; they are made in the loader's later updates, so the callback
        // added below is in place in time.
        filling.InstantiateAsync(info.Capacity());
        const std::int32_t capacity = info.Capacity();
        filling.AddCompleted([preload, objectPoolManager, name = info.Name(), loader, capacity] {
            SceneObjectLoader* live = loader.Get();
            if (live == nullptr) return;
            // The pool may have gone meanwhile, and with a shutdown its manager.
            SceneObjectPool* target = nullptr;
            // The captured manager pointer is used only while the registry still returns that same
            // address; otherwise it could dangle.
            if (Framework::FrameworkManager::GetManager<Framework::ObjectPool::IObjectPoolManager>() ==
                objectPoolManager) {
                target = objectPoolManager->GetObjectPool<SceneObjectRef>(name);
            }
            Engine::Transform& holder = live->GetTransform();
            // The copies were made as children of the loader, so walking its children finds them.
            // They are deactivated even when there is no pool left to take them.
            for (std::size_t i = 0; i < holder.ChildCount(); ++i) {
                Engine::SceneObject& child = holder.GetChild(i).GetSceneObject();
                if (target != nullptr) target->Register(SceneObjectRef(&child), false);
                child.SetActive(false);
            }
            // Adds the same capacity that was counted at the start. With pools of 10 and 30, the
            // smaller finishing first reports 10/40 = 0.25, then the other reports 1.0 and success
            // follows.
            preload->currentCount += capacity;
            if (preload->progress) {
                preload->progress(static_cast<float>(preload->currentCount) /
                                  static_cast<float>(preload->totalCount));
            }
            if (preload->currentCount >= preload->totalCount && preload->success) preload->success();
            // The loader reports completion each time its queue runs empty, so without this a
            // later batch would register and count the copies again.
            live->ClearCompleted();
        });
    }
    if (!anyPreload && preload->success) preload->success();
}

void ObjectPoolManagerExtension::DestroySceneObjectPool(Framework::ObjectPool::IObjectPoolManager* objectPoolManager,
                                                        SceneObjectPool* pool) {
    if (objectPoolManager == nullptr) throw Framework::ArgumentNullException("objectPoolManager");
    if (pool == nullptr) throw Framework::FrameworkException("Object pool is invalid.");
    // Copied first, because the pool that owns the name is destroyed on the next line and the map
    // lookup still needs it.
    const std::string name = pool->Name();
    objectPoolManager->DestroyObjectPool(pool);
    auto it = Loaders().find(name);
    if (it == Loaders().end()) return;
    SceneObjectLoader* loader = it->second.Get();
    Loaders().erase(it);
    if (loader != nullptr) Engine::Destroy(&loader->GetSceneObject());
}

void ObjectPoolManagerExtension::Destroy() {
    for (const auto& [name, loader] : Loaders()) {
        SceneObjectLoader* live = loader.Get();
        if (live == nullptr) continue;
        try {
            Engine::Destroy(&live->GetSceneObject());
        } catch (const std::exception& e) {
            Framework::Log::Error("ObjectPoolManagerExtension: destroying the loader of pool {0} failed: {1}", name,
                                  e.what());
        }
    }
    // Entries go even where destruction failed, so a later create call makes new loaders.
    Loaders().clear();
}

}  // namespace EngineFramework
