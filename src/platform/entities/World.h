#pragma once

#include "platform/entities/ComponentPool.h"
#include "platform/entities/Entity.h"
#include "platform/entities/ScratchAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine::Entities {

class World;

// A system updated once per frame, in the order it was added to its world.
class SystemBase {
public:
    virtual ~SystemBase() = default;
    virtual void OnCreate(World&) {}
    // Asked before every update; a system whose queries or singletons are
    // empty says no and is skipped.
    virtual bool ShouldRun(World&) { return true; }
    virtual void OnUpdate(World& world) = 0;
};

// The index of an entity's value of the shared component T in its world's
// value table.
template <typename T>
struct SharedComponentIndex {
    std::size_t Value = 0;
};

// A dynamic buffer is a component holding a growable list.
template <typename T>
struct DynamicBuffer {
    std::vector<T> Elements;
};

// Entities, their components, singletons and the systems that run over
// them. Structure (entities, components, singletons) may change only from
// the thread that updates the world and never while a job runs; jobs read
// and write component values only.
class World {
public:
    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // Entities.
    Entity CreateEntity(std::string_view name = {});
    void DestroyEntity(Entity entity);
    bool Exists(Entity entity) const noexcept;
    std::string_view GetName(Entity entity) const;
    std::size_t EntityCount() const noexcept { return mLiveCount; }

    // Components.
    template <typename T>
    T& AddComponent(Entity entity, T value = {}) {
        RefuseStructuralChange("add a component");
        RequireExists(entity);
        ++mStructureVersion;
        return Pool<T>().Set(entity, std::move(value));
    }
    template <typename T>
    void RemoveComponent(Entity entity) {
        RefuseStructuralChange("remove a component");
        if (!Exists(entity)) return;
        ++mStructureVersion;
        if (auto* pool = FindPool<T>()) pool->Remove(entity.Index);
    }
    template <typename T>
    bool HasComponent(Entity entity) const {
        const auto* pool = FindPool<T>();
        return pool && Exists(entity) && pool->Has(entity.Index);
    }
    template <typename T>
    T* TryGetComponent(Entity entity) {
        auto* pool = FindPool<T>();
        return pool && Exists(entity) ? pool->TryGet(entity.Index) : nullptr;
    }
    template <typename T>
    const T* TryGetComponent(Entity entity) const {
        const auto* pool = FindPool<T>();
        return pool && Exists(entity) ? pool->TryGet(entity.Index) : nullptr;
    }
    // Throws when the entity is gone or lacks the component.
    template <typename T>
    T& GetComponent(Entity entity) {
        if (T* value = TryGetComponent<T>(entity)) return *value;
        ThrowMissing("component");
    }

    // Dynamic buffers.
    template <typename T>
    std::vector<T>& AddBuffer(Entity entity) {
        return AddComponent<DynamicBuffer<T>>(entity).Elements;
    }
    template <typename T>
    std::vector<T>* TryGetBuffer(Entity entity) {
        auto* buffer = TryGetComponent<DynamicBuffer<T>>(entity);
        return buffer ? &buffer->Elements : nullptr;
    }

    // Singletons: a component type that exactly one entity carries.
    template <typename T>
    Entity CreateSingleton(std::string_view name, T value = {}) {
        RefuseStructuralChange("create a singleton");
        if (CountOf<T>() != 0) ThrowSingletonExists();
        const Entity entity = CreateEntity(name);
        AddComponent<T>(entity, std::move(value));
        return entity;
    }
    // The entity of the singleton, null when no entity or more than one
    // carries the component.
    template <typename T>
    Entity GetSingletonEntity() const {
        const auto* pool = FindPool<T>();
        return pool && pool->Count() == 1 ? pool->EntityAtSlot(0) : Entity::Null();
    }
    template <typename T>
    T* TryGetSingleton() {
        auto* pool = FindPool<T>();
        return pool && pool->Count() == 1 ? &pool->AtSlot(0) : nullptr;
    }
    template <typename T>
    bool HasSingleton() const { return !GetSingletonEntity<T>().IsNull(); }
    template <typename T>
    void DestroySingleton() {
        const Entity entity = GetSingletonEntity<T>();
        if (!entity.IsNull()) DestroyEntity(entity);
    }

    // Shared components: entities holding equal values (T::Equals, with
    // T::GetHashCode) share one entry of a value table and are walked
    // together by a SharedQuery. Values stay in the table for the world's
    // life.
    template <typename T>
    std::size_t SetSharedComponent(Entity entity, const T& value) {
        RefuseStructuralChange("set a shared component");
        RequireExists(entity);
        const std::size_t index = SharedStore<T>().IndexOf(value);
        AddComponent<SharedComponentIndex<T>>(entity, {index});
        return index;
    }
    template <typename T>
    std::size_t SharedComponentCount() const {
        const auto* store = FindSharedStore<T>();
        return store ? store->values.size() : 0;
    }
    template <typename T>
    const T& GetSharedComponentValue(std::size_t index) const {
        const auto* store = FindSharedStore<T>();
        if (!store || index >= store->values.size()) ThrowMissing("shared component value");
        return store->values[index];
    }

    template <typename T>
    std::size_t CountOf() const {
        const auto* pool = FindPool<T>();
        return pool ? pool->Count() : 0;
    }

    // The pool of a component type; made on first use, which is a
    // structural change.
    template <typename T>
    ComponentPool<T>& Pool() {
        const std::size_t id = ComponentTypes::Id<T>();
        if (id >= mPools.size() || !mPools[id]) {
            RefuseStructuralChange("register a component type");
            if (id >= mPools.size()) mPools.resize(id + 1);
            mPools[id] = std::make_unique<ComponentPool<T>>();
        }
        return static_cast<ComponentPool<T>&>(*mPools[id]);
    }
    template <typename T>
    ComponentPool<T>* FindPool() {
        const std::size_t id = ComponentTypes::Id<T>();
        return id < mPools.size() ? static_cast<ComponentPool<T>*>(mPools[id].get()) : nullptr;
    }
    template <typename T>
    const ComponentPool<T>* FindPool() const {
        const std::size_t id = ComponentTypes::Id<T>();
        return id < mPools.size() ? static_cast<const ComponentPool<T>*>(mPools[id].get()) : nullptr;
    }

    // The frame: a delta in seconds, then every system in order.
    float DeltaTime() const noexcept { return mDeltaTime; }
    void SetDeltaTime(float seconds) noexcept { mDeltaTime = seconds; }
    template <typename S, typename... Args>
    S& AddSystem(Args&&... args) {
        auto system = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *system;
        mSystems.push_back(std::move(system));
        ref.OnCreate(*this);
        return ref;
    }
    void Update();

    // Grows with every structural change, so a query knows when its
    // snapshot is stale.
    std::uint64_t StructureVersion() const noexcept { return mStructureVersion; }

    // Temporary memory for the frame being updated; reset when Update starts.
    ScratchAllocator& FrameAllocator() noexcept { return mFrameAllocator; }

    bool IsJobRunning() const noexcept { return mJobsRunning.load(std::memory_order_acquire) != 0; }

    // Marks a job as running for its lifetime; structure is frozen meanwhile.
    class JobScope {
    public:
        explicit JobScope(World& world) : mWorld(world) { mWorld.mJobsRunning.fetch_add(1, std::memory_order_acq_rel); }
        ~JobScope() { mWorld.mJobsRunning.fetch_sub(1, std::memory_order_acq_rel); }
        JobScope(const JobScope&) = delete;
        JobScope& operator=(const JobScope&) = delete;

    private:
        World& mWorld;
    };

private:
    struct ISharedStore {
        virtual ~ISharedStore() = default;
    };
    template <typename T>
    struct SharedValues final : ISharedStore {
        std::vector<T> values;
        std::unordered_multimap<std::size_t, std::size_t> byHash;

        std::size_t IndexOf(const T& value) {
            const std::size_t hash = value.GetHashCode();
            const auto [first, last] = byHash.equal_range(hash);
            for (auto it = first; it != last; ++it) {
                if (values[it->second].Equals(value)) return it->second;
            }
            values.push_back(value);
            byHash.emplace(hash, values.size() - 1);
            return values.size() - 1;
        }
    };
    template <typename T>
    SharedValues<T>& SharedStore() {
        const std::size_t id = ComponentTypes::Id<T>();
        if (id >= mShared.size()) mShared.resize(id + 1);
        if (!mShared[id]) mShared[id] = std::make_unique<SharedValues<T>>();
        return static_cast<SharedValues<T>&>(*mShared[id]);
    }
    template <typename T>
    const SharedValues<T>* FindSharedStore() const {
        const std::size_t id = ComponentTypes::Id<T>();
        return id < mShared.size() ? static_cast<const SharedValues<T>*>(mShared[id].get()) : nullptr;
    }

    void RefuseStructuralChange(const char* what) const;
    void RequireExists(Entity entity) const;
    [[noreturn]] static void ThrowMissing(const char* what);
    [[noreturn]] static void ThrowSingletonExists();
    static std::uint64_t FirstVersion();

    std::vector<std::uint32_t> mGenerations;
    std::vector<std::uint8_t> mAlive;
    std::vector<std::string> mNames;
    std::vector<std::uint32_t> mFree;
    std::size_t mLiveCount = 0;
    std::vector<std::unique_ptr<IComponentPool>> mPools;
    std::vector<std::unique_ptr<ISharedStore>> mShared;
    std::vector<std::unique_ptr<SystemBase>> mSystems;
    ScratchAllocator mFrameAllocator;
    float mDeltaTime = 0;
    // Starts apart from every other world's, so a query never mistakes a
    // new world at an old address for the one it walked.
    std::uint64_t mStructureVersion = FirstVersion();
    std::atomic<int> mJobsRunning{0};
};

}  // namespace Engine::Entities
