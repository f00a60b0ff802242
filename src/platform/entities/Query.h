#pragma once

#include "platform/entities/World.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <vector>

namespace Engine::Entities {

// The entities carrying every component of Ts, walked in chunks of up to
// kChunkCapacity. Refresh() takes a snapshot of who matches; it keeps its
// storage, so refreshing each frame allocates only when the match grows.
template <typename... Ts>
class Query {
    static_assert(sizeof...(Ts) > 0);
    static constexpr std::size_t N = sizeof...(Ts);

    template <typename T, std::size_t I = 0>
    static constexpr std::size_t IndexOf() {
        if constexpr (I == N) {
            static_assert(I != N, "the query does not hold this component");
            return I;
        } else if constexpr (std::is_same_v<T, std::tuple_element_t<I, std::tuple<Ts...>>>) {
            return I;
        } else {
            return IndexOf<T, I + 1>();
        }
    }

public:
    static constexpr std::size_t kChunkCapacity = 128;
    using Slots = std::array<std::uint32_t, N>;

    class Chunk {
    public:
        std::size_t Count() const { return mCount; }
        Entities::Entity Entity(std::size_t i) const { return mQuery->mEntities[mBegin + i]; }
        template <typename T>
        T& Get(std::size_t i) const {
            constexpr std::size_t k = IndexOf<T>();
            return std::get<k>(mQuery->mPools)->AtSlot(mQuery->mSlots[mBegin + i][k]);
        }

    private:
        friend class Query;
        Chunk(const Query* query, std::size_t begin, std::size_t count)
            : mQuery(query), mBegin(begin), mCount(count) {}
        const Query* mQuery;
        std::size_t mBegin;
        std::size_t mCount;
    };

    // Must not run while a job walks this query. Cheap when nothing changed
    // in the world's structure since the last refresh.
    void Refresh(World& world) {
        if (mWorld == &world && mVersion == world.StructureVersion()) return;
        mWorld = &world;
        mVersion = world.StructureVersion();
        mEntities.clear();
        mSlots.clear();
        mPools = {world.FindPool<Ts>()...};
        bool complete = true;
        std::apply([&](auto*... pools) { complete = ((pools != nullptr) && ...); }, mPools);
        if (!complete) return;
        // Drive the walk by the smallest pool.
        const IComponentPool* smallest = nullptr;
        std::apply([&](auto*... pools) {
            ((smallest = (!smallest || pools->Count() < smallest->Count()) ? pools : smallest), ...);
        }, mPools);
        Walk(smallest, std::index_sequence_for<Ts...>{});
    }

    std::size_t EntityCount() const { return mEntities.size(); }
    bool IsEmpty() const { return mEntities.empty(); }
    std::size_t ChunkCount() const { return (mEntities.size() + kChunkCapacity - 1) / kChunkCapacity; }
    Chunk GetChunk(std::size_t index) const {
        const std::size_t begin = index * kChunkCapacity;
        const std::size_t count = std::min(kChunkCapacity, mEntities.size() - begin);
        return Chunk(this, begin, count);
    }

private:
    template <std::size_t... I>
    void Walk(const IComponentPool* driver, std::index_sequence<I...>) {
        const std::size_t count = driver->Count();
        for (std::size_t s = 0; s < count; ++s) {
            const Entities::Entity e = driver->EntityAtSlot(static_cast<std::uint32_t>(s));
            Slots slots{std::get<I>(mPools)->SlotOf(e.Index)...};
            bool all = true;
            for (const std::uint32_t slot : slots) all = all && slot != ComponentPool<int>::kNone;
            if (!all) continue;
            mEntities.push_back(e);
            mSlots.push_back(slots);
        }
    }

    const World* mWorld = nullptr;
    std::uint64_t mVersion = 0;
    std::tuple<ComponentPool<Ts>*...> mPools{};
    std::vector<Entities::Entity> mEntities;
    std::vector<Slots> mSlots;
};

}  // namespace Engine::Entities
