#pragma once

#include "framework/base/Exceptions.h"
#include "framework/base/List.h"
#include "gameplay/ecs/ComponentManager.h"
#include "gameplay/ecs/EntityManager.h"
#include "gameplay/ecs/SystemManager.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace Corvel::ECS {

// The entity-component world of game code: entities, dense per-class
// component storage and systems. One thread.
class World {
public:
    // Registers every component class of the loaded code modules (only the
    // named ones when names are given): module order, then declaration
    // order; a class's first base that is a marker, depth first, decides
    // between an ordinary and a tag component.
    explicit World(std::optional<std::set<std::string>> assemblyNames = std::nullopt);

    std::int64_t CreateEntity() { return mEntityManager.CreateEntity(); }
    void DestroyEntity(std::int64_t entity);
    std::int64_t GetEntityCount() const { return mEntityManager.GetEntityCount(); }
    bool IsEntityAlive(std::int64_t entity) const { return mEntityManager.IsEntityAlive(entity); }

    template <class T>
    void RegisterComponent() {
        mComponentManager.RegisterComponent<T>(false);
    }
    template <class T>
    void RegisterTagComponent() {
        mComponentManager.RegisterComponent<T>(true);
    }
    // Takes ownership; a component the entity had of this class is
    // destroyed, and the class's id is listed for the entity once more.
    template <class T>
    T* AddComponent(std::int64_t entity, std::unique_ptr<T> component) {
        ComponentTypeList& types = mEntityManager.ComponentTypes(entity);
        const std::int16_t id = mComponentManager.GetComponentType<T>();
        T* stored = mComponentManager.AddComponent<T>(entity, std::move(component));
        types.push_back(id);
        return stored;
    }
    // From the class's pool, as it was left there. FrameworkException for a
    // class registered without pooling.
    template <class T>
    T* AddTagComponent(std::int64_t entity) {
        ComponentTypeList& types = mEntityManager.ComponentTypes(entity);
        const std::int16_t id = mComponentManager.GetComponentType<T>();
        ComponentArray<T>& array = mComponentManager.Array<T>();
        if (!array.UsesPool()) {
            throw Framework::FrameworkException("Component class '" + Framework::TypeOf<T>().FullName() +
                                                "' was registered without pooling.");
        }
        T* stored = array.InsertData(entity, array.CreateComponent());
        types.push_back(id);
        return stored;
    }
    template <class T>
    T* TryAddComponent(std::int64_t entity) {
        if (T* existing = GetComponent<T>(entity)) return existing;
        return AddComponent<T>(entity, std::make_unique<T>());
    }
    template <class T>
    T* TryAddTagComponent(std::int64_t entity) {
        if (T* existing = GetComponent<T>(entity)) return existing;
        return AddTagComponent<T>(entity);
    }
    // A removed tag component goes to its class's pool.
    template <class T>
    void RemoveComponent(std::int64_t entity) {
        ComponentTypeList& types = mEntityManager.ComponentTypes(entity);
        const std::int16_t id = mComponentManager.GetComponentType<T>();
        mComponentManager.RemoveComponent<T>(entity);
        if (auto it = std::find(types.begin(), types.end(), id); it != types.end()) types.erase(it);
    }
    template <class T>
    T* GetComponent(std::int64_t entity) {
        return mComponentManager.GetComponent<T>(entity);
    }
    void* GetComponent(std::int64_t entity, const Framework::Type& compType) {
        return mComponentManager.GetComponent(entity, compType);
    }
    template <class T>
    bool HasComponent(std::int64_t entity) {
        return mComponentManager.HasComponent<T>(entity);
    }
    // The stored lists themselves: walking one while its class gains or
    // loses a component raises the collection-modified error.
    template <class T>
    Framework::List<std::unique_ptr<T>>& GetComponents() {
        return mComponentManager.GetComponents<T>();
    }
    template <class T>
    Framework::List<std::int64_t>& GetEntities() {
        return mComponentManager.GetEntityList<T>();
    }

    template <class T>
    T* RegisterSystem() {
        return mSystemManager.RegisterSystem<T>();
    }
    template <class T>
    T* GetSystem() {
        return mSystemManager.GetSystem<T>();
    }
    void UpdateSystems() { mSystemManager.UpdateSystem(); }
    // Removes the systems, the component arrays and every entity; classes
    // must be registered again, and new entities continue the id sequence.
    void ClearAll();

    EntityManager& Entities() noexcept { return mEntityManager; }
    ComponentManager& Components() noexcept { return mComponentManager; }

private:
    void RegisterComponents(const std::optional<std::set<std::string>>& assemblyNames);

    EntityManager mEntityManager;
    ComponentManager mComponentManager;
    SystemManager mSystemManager;
};

}  // namespace Corvel::ECS
