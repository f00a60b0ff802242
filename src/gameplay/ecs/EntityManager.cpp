/*
 * Issues entity ids and recycles the per-entity lists of component type ids. A list moves from the
 * pool into the map when an entity is created and back when it is destroyed, keeping its old
 * content until it is taken again.
 */
#include "gameplay/ecs/EntityManager.h"

#include "framework/base/Exceptions.h"

namespace Corvel::ECS {

namespace {
constexpr int kInitialEntities = 512;
constexpr std::size_t kListCapacity = 16;
}  // namespace

EntityManager::EntityManager() : mEntityComponentMap(kInitialEntities) {
    mEntityComponentPool.reserve(kInitialEntities);
    for (int i = 0; i < kInitialEntities; ++i) {
        auto list = std::make_unique<ComponentTypeList>();
        list->reserve(kListCapacity);
        mEntityComponentPool.push_back(std::move(list));
    }
}

std::int64_t EntityManager::CreateEntity() {
    // Incrementing first makes the first id 1, so 0 never names a live entity.
    const std::int64_t id = ++mCurID;
    mAliveEntities.Add(id);
    std::unique_ptr<ComponentTypeList> list;
    if (!mEntityComponentPool.empty()) {
        list = std::move(mEntityComponentPool.back());
        mEntityComponentPool.pop_back();
        // Emptied on reuse and not on return, because the caller of DestroyEntity still reads the
        // list while it sits in the pool.
        list->clear();
    } else {
        list = std::make_unique<ComponentTypeList>();
    }
    mEntityComponentMap.Add(id, std::move(list));
    return id;
}

ComponentTypeList& EntityManager::DestroyEntity(std::int64_t entity) {
    std::unique_ptr<ComponentTypeList> list;
    if (!mEntityComponentMap.Remove(entity, list)) {
        throw Framework::KeyNotFoundException("The given key was not present in the dictionary.");
    }
    mAliveEntities.Remove(entity);
    // Refers to the vector on the heap, not to the pointer, so it stays valid when ownership moves
    // and when the pool's storage grows.
    ComponentTypeList& types = *list;
    mEntityComponentPool.push_back(std::move(list));
    return types;
}

std::int64_t EntityManager::GetEntityCount() const { return mAliveEntities.Count(); }

bool EntityManager::IsEntityAlive(std::int64_t entity) const { return mAliveEntities.Contains(entity); }

ComponentTypeList& EntityManager::ComponentTypes(std::int64_t entity) { return *mEntityComponentMap.At(entity); }

void EntityManager::Clear() {
    mAliveEntities.Clear();
    // Leaves null pointers in the map, which the Clear below drops.
    for (auto& [id, list] : mEntityComponentMap) mEntityComponentPool.push_back(std::move(list));
    mEntityComponentMap.Clear();
}

}  // namespace Corvel::ECS
