#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/HashSet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Corvel::ECS {

using ComponentTypeList = std::vector<std::int16_t>;

// Entity ids (1, 2, ... never reused) and, per live entity, the type ids of
// its components, in lists taken from a pool.
class EntityManager {
public:
    EntityManager();

    std::int64_t CreateEntity();
    // The entity's type-id list, already back in the pool; valid until the
    // next CreateEntity. An id that is not live raises KeyNotFoundException
    // before anything changes.
    ComponentTypeList& DestroyEntity(std::int64_t entity);
    std::int64_t GetEntityCount() const;
    bool IsEntityAlive(std::int64_t entity) const;
    // KeyNotFoundException for an id that is not live.
    ComponentTypeList& ComponentTypes(std::int64_t entity);
    // Forgets every entity and gives their lists back; the id sequence goes on.
    void Clear();

    std::size_t PooledLists() const noexcept { return mEntityComponentPool.size(); }

private:
    std::int64_t mCurID = 0;
    Framework::HashSet<std::int64_t> mAliveEntities;
    std::vector<std::unique_ptr<ComponentTypeList>> mEntityComponentPool;
    Framework::Dictionary<std::int64_t, std::unique_ptr<ComponentTypeList>> mEntityComponentMap;
};

}  // namespace Corvel::ECS
