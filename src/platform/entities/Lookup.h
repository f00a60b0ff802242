#pragma once

#include "platform/entities/World.h"

namespace Engine::Entities {

// Reads a component of any entity. Safe from many jobs at once while
// nothing writes that component type.
template <typename T>
class ReadOnlyLookup {
public:
    explicit ReadOnlyLookup(const World& world) : mWorld(&world), mPool(world.FindPool<T>()) {}

    const T* TryGet(Entity entity) const {
        return mPool && mWorld->Exists(entity) ? mPool->TryGet(entity.Index) : nullptr;
    }
    bool Has(Entity entity) const { return TryGet(entity) != nullptr; }

private:
    const World* mWorld;
    const ComponentPool<T>* mPool;
};

// Writes a component of any entity from parallel jobs. Nothing here keeps
// two jobs off the same entity: the job's author guarantees that each
// entity is written by one job at most.
template <typename T>
class ParallelWriteLookup {
public:
    explicit ParallelWriteLookup(World& world) : mWorld(&world), mPool(world.FindPool<T>()) {}

    T* TryGet(Entity entity) const {
        return mPool && mWorld->Exists(entity) ? mPool->TryGet(entity.Index) : nullptr;
    }

private:
    const World* mWorld;
    ComponentPool<T>* mPool;
};

}  // namespace Engine::Entities
