#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/Exceptions.h"
#include "framework/base/List.h"
#include "framework/base/Type.h"
#include "gameplay/ecs/IComponentArray.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Corvel::ECS {

// Dense storage of one component class: component i belongs to entity
// mIndexToEntityMap[i]. Components are owned through unique_ptr, so the T*
// handed out stays put when a removal moves the last entry into the hole.
// A component replaced by a second add is destroyed: a T* to it dangles.
template <class T>
class ComponentArray : public IComponentArray {
public:
    explicit ComponentArray(bool usePool) : mEntityToIndexMap(kInitialCapacity) {
        mIndexToEntityMap.Reserve(kInitialCapacity);
        mComponentList.Reserve(kInitialCapacity);
        if (usePool) mPool.emplace();
    }

    bool UsesPool() const noexcept { return mPool.has_value(); }

    // From the pool when there is one with a component in it, else new. A
    // pooled component comes back as it was left.
    std::unique_ptr<T> CreateComponent() {
        if (mPool && !mPool->empty()) {
            std::unique_ptr<T> component = std::move(mPool->back());
            mPool->pop_back();
            return component;
        }
        return std::make_unique<T>();
    }

    T* InsertData(std::int64_t entity, std::unique_ptr<T> component) {
        T* stored = component.get();
        if (const std::int32_t* index = mEntityToIndexMap.Find(entity)) {
            mComponentList.Set(*index, std::move(component));
        } else {
            mEntityToIndexMap.Add(entity, mComponentList.Count());
            mComponentList.Add(std::move(component));
            mIndexToEntityMap.Add(entity);
        }
        return stored;
    }

    void RemoveData(std::int64_t entity) override {
        const std::int32_t* found = mEntityToIndexMap.Find(entity);
        if (found == nullptr) return;
        const std::int32_t index = *found;
        const std::int32_t last = mComponentList.Count() - 1;
        std::unique_ptr<T> removed = std::move(mComponentList[index]);
        if (index != last) {
            const std::int64_t moved = mIndexToEntityMap[last];
            mComponentList.Set(index, std::move(mComponentList[last]));
            mEntityToIndexMap.Set(moved, index);
            mIndexToEntityMap.Set(index, moved);
        }
        mEntityToIndexMap.Remove(entity);
        mComponentList.RemoveAt(last);
        mIndexToEntityMap.RemoveAt(last);
        if (mPool) mPool->push_back(std::move(removed));
    }

    T* GetComponent(std::int64_t entity) {
        const std::int32_t* index = mEntityToIndexMap.Find(entity);
        return index == nullptr ? nullptr : mComponentList[*index].get();
    }
    void* GetData(std::int64_t entity) override { return GetComponent(entity); }
    bool HasComponent(std::int64_t entity) const { return mEntityToIndexMap.ContainsKey(entity); }

    Framework::List<std::unique_ptr<T>>& Components() noexcept { return mComponentList; }
    Framework::List<std::int64_t>& Entities() noexcept { return mIndexToEntityMap; }
    const Framework::Dictionary<std::int64_t, std::int32_t>& EntityToIndex() const noexcept { return mEntityToIndexMap; }

private:
    static constexpr int kInitialCapacity = 128;

    Framework::Dictionary<std::int64_t, std::int32_t> mEntityToIndexMap;
    Framework::List<std::int64_t> mIndexToEntityMap;
    Framework::List<std::unique_ptr<T>> mComponentList;
    std::optional<std::vector<std::unique_ptr<T>>> mPool;
};

// The static method on a component class's type record that makes its
// array: one bool argument (use a pool), an IComponentArray* result that the
// caller owns.
inline constexpr std::string_view kCreateComponentArray = "Corvel.ECS.CreateComponentArray";

void RegisterEcsTypes();

// Registers a component class of game code with its bases (a marker among
// them, or a component class that has one) and how to make its array, so a
// world finds it by run-time type.
template <class T, class... Bases>
Framework::Type& RegisterComponentClass(std::string_view fullName, Framework::Assembly* assembly = nullptr) {
    RegisterEcsTypes();
    Framework::Type& type = Framework::RegisterType<T, Bases...>(fullName, assembly);
    type.AddStaticMethod(std::string(kCreateComponentArray), [](std::span<const std::any> args) -> std::any {
        const bool usePool = !args.empty() && std::any_cast<bool>(args[0]);
        return static_cast<IComponentArray*>(new ComponentArray<T>(usePool));
    });
    return type;
}

}  // namespace Corvel::ECS
