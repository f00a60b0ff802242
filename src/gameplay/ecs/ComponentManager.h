#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/List.h"
#include "framework/base/Type.h"
#include "gameplay/ecs/ComponentArray.h"
#include "gameplay/ecs/EntityManager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Corvel::ECS {

// Component classes, their 16-bit type ids and their arrays. An operation
// on a class that is not registered raises KeyNotFoundException.
class ComponentManager {
public:
    ComponentManager();

    template <class T>
    void RegisterComponent(bool usePool) {
        RegisterComponent(Framework::TypeOf<T>(), std::make_unique<ComponentArray<T>>(usePool));
    }
    // Registering a class again gives it a new id and an empty array; the
    // old id keeps the old array. Beyond id 32,767 raises FrameworkException.
    void RegisterComponent(const Framework::Type& type, std::unique_ptr<IComponentArray> array);

    template <class T>
    std::int16_t GetComponentType() const {
        return mComponentTypes.At(&Framework::TypeOf<T>());
    }
    template <class T>
    std::unique_ptr<T> CreateComponent() {
        return Array<T>().CreateComponent();
    }
    template <class T>
    T* AddComponent(std::int64_t entity, std::unique_ptr<T> component) {
        return Array<T>().InsertData(entity, std::move(component));
    }
    template <class T>
    void RemoveComponent(std::int64_t entity) {
        Array<T>().RemoveData(entity);
    }
    template <class T>
    T* GetComponent(std::int64_t entity) {
        return Array<T>().GetComponent(entity);
    }
    void* GetComponent(std::int64_t entity, const Framework::Type& type) {
        return mComponentArrays.At(&type)->GetData(entity);
    }
    template <class T>
    bool HasComponent(std::int64_t entity) {
        return Array<T>().HasComponent(entity);
    }
    void EntityDestroyed(std::int64_t entity, const ComponentTypeList& types);
    template <class T>
    Framework::List<std::int64_t>& GetEntityList() {
        return Array<T>().Entities();
    }
    template <class T>
    Framework::List<std::unique_ptr<T>>& GetComponents() {
        return Array<T>().Components();
    }
    template <class T>
    ComponentArray<T>& Array() {
        return static_cast<ComponentArray<T>&>(*mComponentArrays.At(&Framework::TypeOf<T>()));
    }
    // Drops the arrays and their maps; the class-to-id map and the id
    // counter keep their values.
    void Clear();

private:
    Framework::Dictionary<const Framework::Type*, IComponentArray*> mComponentArrays;
    Framework::Dictionary<std::int16_t, IComponentArray*> mIndexToComponentArrayMap;
    Framework::Dictionary<const Framework::Type*, std::int16_t> mComponentTypes;
    std::int16_t mNextComponentType = 0;
    bool mIdsExhausted = false;  // id 32,767 is handed out
    // Every array made, also those an id kept after its class was registered again.
    std::vector<std::unique_ptr<IComponentArray>> mArrays;
};

}  // namespace Corvel::ECS
