#pragma once

#include "platform/entities/World.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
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
    // in the world's structure since the last refresh; says whether the
    // snapshot was taken again.
    bool Refresh(World& world) {
        if (mWorld == &world && mVersion == world.StructureVersion()) return false;
        mWorld = &world;
        mVersion = world.StructureVersion();
        mEntities.clear();
        mSlots.clear();
        mPools = {world.FindPool<Ts>()...};
        mChunks.clear();
        bool complete = true;
        std::apply([&](auto*... pools) { complete = ((pools != nullptr) && ...); }, mPools);
        if (!complete) return true;
        // Drive the walk by the smallest pool.
        const IComponentPool* smallest = nullptr;
        std::apply([&](auto*... pools) {
            ((smallest = (!smallest || pools->Count() < smallest->Count()) ? pools : smallest), ...);
        }, mPools);
        Walk(smallest, std::index_sequence_for<Ts...>{});
        for (std::size_t begin = 0; begin < mEntities.size(); begin += kChunkCapacity) {
            mChunks.push_back({begin, std::min(kChunkCapacity, mEntities.size() - begin)});
        }
        return true;
    }

    // Reorders the snapshot by key(component K) ascending, keeping the walk
    // order among equal keys, and cuts chunks where the key changes.
    template <typename K, typename Key>
    void GroupBy(Key key) {
        constexpr std::size_t k = IndexOf<K>();
        const auto* pool = std::get<k>(mPools);
        if (pool == nullptr) return;
        mOrder.resize(mEntities.size());
        for (std::size_t i = 0; i < mOrder.size(); ++i) mOrder[i] = i;
        const auto keyAt = [&](std::size_t i) { return key(pool->AtSlot(mSlots[i][k])); };
        std::stable_sort(mOrder.begin(), mOrder.end(), [&](std::size_t a, std::size_t b) { return keyAt(a) < keyAt(b); });
        mSortedEntities.resize(mEntities.size());
        mSortedSlots.resize(mSlots.size());
        for (std::size_t i = 0; i < mOrder.size(); ++i) {
            mSortedEntities[i] = mEntities[mOrder[i]];
            mSortedSlots[i] = mSlots[mOrder[i]];
        }
        mEntities.swap(mSortedEntities);
        mSlots.swap(mSortedSlots);
        mChunks.clear();
        std::size_t begin = 0;
        for (std::size_t i = 1; i <= mEntities.size(); ++i) {
            if (i == mEntities.size() || i - begin == kChunkCapacity || keyAt(i) != keyAt(begin)) {
                mChunks.push_back({begin, i - begin});
                begin = i;
            }
        }
    }

    std::size_t EntityCount() const { return mEntities.size(); }
    bool IsEmpty() const { return mEntities.empty(); }
    std::size_t ChunkCount() const { return mChunks.size(); }
    Chunk GetChunk(std::size_t index) const { return Chunk(this, mChunks[index].first, mChunks[index].second); }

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
    std::vector<std::pair<std::size_t, std::size_t>> mChunks;  // begin, count
    // Kept for GroupBy, so regrouping reuses its storage.
    std::vector<std::size_t> mOrder;
    std::vector<Entities::Entity> mSortedEntities;
    std::vector<Slots> mSortedSlots;
};

// The entities holding the shared component S and every component of Ts,
// in chunks of one value each, by ascending value index.
template <typename S, typename... Ts>
class SharedQuery {
public:
    using Inner = Query<SharedComponentIndex<S>, Ts...>;
    using Chunk = typename Inner::Chunk;

    void Refresh(World& world) {
        if (mInner.Refresh(world)) {
            mInner.template GroupBy<SharedComponentIndex<S>>([](const SharedComponentIndex<S>& s) { return s.Value; });
        }
    }
    std::size_t EntityCount() const { return mInner.EntityCount(); }
    bool IsEmpty() const { return mInner.IsEmpty(); }
    std::size_t ChunkCount() const { return mInner.ChunkCount(); }
    Chunk GetChunk(std::size_t index) const { return mInner.GetChunk(index); }
    // The value index every entity of the chunk shares.
    std::size_t ChunkSharedIndex(std::size_t index) const {
        return GetChunk(index).template Get<SharedComponentIndex<S>>(0).Value;
    }

private:
    Inner mInner;
};

}  // namespace Engine::Entities
