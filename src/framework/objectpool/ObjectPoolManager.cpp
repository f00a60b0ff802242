/*
 * Keeps object pools in a two-level registry, first by the object type's address and then by pool
 * name. Adding hands a pool's ownership to the registry, and lookups lend out plain pointers.
 * Shutdown and destruction call Destroy on a pool while it is still registered, and only then drop
 * its entry.
 */
#include "framework/objectpool/ObjectPoolManager.h"

#include <string>

namespace Framework::ObjectPool {

void ObjectPoolManager::Shutdown() {
    for (auto& [type, pools] : mPools) {
        for (auto& [name, pool] : pools) pool->Destroy();
    }
    mPools.Clear();
}

void ObjectPoolManager::ReleaseUnused() {
    for (auto& [type, pools] : mPools) {
        for (auto& [name, pool] : pools) pool->ReleaseUnused();
    }
}

int ObjectPoolManager::Count() const {
    int count = 0;
    for (const auto& [type, pools] : mPools) count += pools.Count();
    return count;
}

IObjectPoolBase* ObjectPoolManager::FindObjectPool(const Type& objectType, std::string_view name) const {
    const PoolsByName* pools = mPools.Find(&objectType);
    if (pools == nullptr) return nullptr;
    const auto* pool = pools->Find(std::string(name));
    return pool ? pool->get() : nullptr;
}

// The pool must not be null: it is dereferenced before the move. Moving the unique_ptr leaves the
// pool object in place, so the returned reference stays good.
IObjectPoolBase& ObjectPoolManager::AddObjectPool(std::unique_ptr<IObjectPoolBase> pool) {
    IObjectPoolBase& added = *pool;
    PoolsByName& pools = mPools[&added.ObjectType()];
    const std::string name = added.Name();
    pools.Add(name, std::move(pool));
    return added;
}

void ObjectPoolManager::DestroyObjectPool(const Type& objectType, std::string_view poolName) {
    PoolsByName* pools = mPools.Find(&objectType);
    if (pools == nullptr) return;
    // Own copy, so the key outlives whatever Destroy does to the storage behind the caller's view.
    const std::string name(poolName);
    auto* pool = pools->Find(name);
    if (pool == nullptr) return;
    (*pool)->Destroy();
    // The pool's hooks may have added or dropped pools meanwhile.
    pools = mPools.Find(&objectType);
    if (pools == nullptr) return;
    pools->Remove(name);
    if (pools->empty()) mPools.Remove(&objectType);
}

}  // namespace Framework::ObjectPool
