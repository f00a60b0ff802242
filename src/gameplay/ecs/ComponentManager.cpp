/*
 * Gives component classes ascending 16-bit ids and keeps each array reachable by class and by id,
 * while one vector owns the arrays. When an entity dies, its id list selects the arrays to remove
 * it from.
 */
#include "gameplay/ecs/ComponentManager.h"

#include "framework/base/Exceptions.h"

#include <limits>

namespace Corvel::ECS {

namespace {
constexpr int kInitialClasses = 64;
}  // namespace

ComponentManager::ComponentManager()
    : mComponentArrays(kInitialClasses), mIndexToComponentArrayMap(kInitialClasses), mComponentTypes(kInitialClasses) {}

void ComponentManager::RegisterComponent(const Framework::Type& type, std::unique_ptr<IComponentArray> array) {
    // A 16-bit id must never wrap onto ids in use.
    if (mIdsExhausted) throw Framework::FrameworkException("No component type id is left.");
    const std::int16_t id = mNextComponentType;
    mComponentTypes.Set(&type, id);
    mComponentArrays.Set(&type, array.get());
    mIndexToComponentArrayMap.Set(id, array.get());
    mArrays.push_back(std::move(array));
    // Id 32,767 is handed out without an increment, which would overflow; the flag makes the next
    // registration raise instead.
    if (mNextComponentType == std::numeric_limits<std::int16_t>::max()) mIdsExhausted = true;
    else ++mNextComponentType;
}

void ComponentManager::EntityDestroyed(std::int64_t entity, const ComponentTypeList& types) {
    // An id listed twice changes nothing more: the second RemoveData finds no entry and returns.
    for (std::int16_t id : types) mIndexToComponentArrayMap.At(id)->RemoveData(entity);
}

void ComponentManager::Clear() {
    mComponentArrays.Clear();
    mIndexToComponentArrayMap.Clear();
    mArrays.clear();
}

}  // namespace Corvel::ECS
