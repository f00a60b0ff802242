/*
 * Declares the framework module that owns the object pools, which callers add, look up and destroy
 * by object type and name.
 */
#pragma once

#include "framework/module/FrameworkModule.h"
#include "framework/objectpool/IObjectPoolManager.h"

#include <string_view>

namespace Framework::ObjectPool {

class ObjectPoolManager final : public FrameworkModule, public IObjectPoolManager {
public:
    using IObjectPoolManager::DestroyObjectPool;

    int Priority() const override { return -11; }
    void Init() override {}
    void InitDone() override {}
    // Destroys every pool, then forgets them all.
    void Shutdown() override;

    void ReleaseUnused() override;

    int Count() const override;
    // The live registry, not a snapshot: later additions and removals show through the reference.
    const PoolRegistry& Pools() const override { return mPools; }

    // Null when the type or the name is unknown. The pointer is borrowed and ends with the pool.
    IObjectPoolBase* FindObjectPool(const Type& objectType, std::string_view name) const override;
    IObjectPoolBase& AddObjectPool(std::unique_ptr<IObjectPoolBase> pool) override;
    void DestroyObjectPool(const Type& objectType, std::string_view poolName) override;

private:
    PoolRegistry mPools;
};

}  // namespace Framework::ObjectPool
