/*
 * Tests the entity world and the helpers around it: handles with reused slots, component storage
 * and chunked queries, singletons, buffers, shared values, systems, a scratch allocator and a
 * fixed-size string. The query tests fill a world, refresh a query against it and then walk its
 * chunks by index. Creating, destroying, adding and removing are refused with an exception while a
 * job runs, so the job's chunks are not rearranged under it.
 */
#include "platform/entities/FixedString.h"
#include "platform/entities/Jobs.h"
#include "platform/entities/Lookup.h"
#include "platform/entities/Query.h"
#include "platform/entities/ScratchAllocator.h"
#include "platform/entities/World.h"

#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Entities {
namespace {

struct Health {
    int Value = 0;
    // Counts how often a query walk reached the entity, so a double or missed visit shows.
    int Visits = 0;
};
struct Armor {
    int Value = 0;
};
struct Clock {
    float Seconds = 0;
};

TEST(EntitiesWorld, DestroyedEntityStopsExistingAndItsSlotComesBackWithANewGeneration) {
    World world;
    const Entity first = world.CreateEntity("first");
    world.AddComponent<Health>(first, {5});
    world.DestroyEntity(first);

    const Entity second = world.CreateEntity();
    EXPECT_EQ(second.Index, first.Index);
    // The generation is what tells a stale handle from the slot's new owner, since both carry the
    // same index.
    EXPECT_NE(second.Generation, first.Generation);
    EXPECT_FALSE(world.Exists(first));
    EXPECT_TRUE(world.Exists(second));
    // The old handle reaches nothing, and the new entity inherits nothing.
    EXPECT_EQ(world.TryGetComponent<Health>(first), nullptr);
    EXPECT_FALSE(world.HasComponent<Health>(second));
    // Lookups answer a stale handle with null, but adding a component through one throws.
    EXPECT_THROW(world.AddComponent<Health>(first), Framework::InvalidOperationException);
    EXPECT_FALSE(world.Exists(Entity::Null()));
    EXPECT_EQ(ReadOnlyLookup<Health>(world).TryGet(first), nullptr);
    EXPECT_EQ(world.EntityCount(), 1u);
}

TEST(EntitiesWorld, ChunkedQueryVisitsEveryMatchingEntityOnce) {
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < 1000; ++i) {
        const Entity e = world.CreateEntity();
        world.AddComponent<Health>(e, {i});
        // Armor goes to 334 of the 1000 entities and gets the same number as Health, so a query
        // that paired components of different entities would show unequal values.
        if (i % 3 == 0) world.AddComponent<Armor>(e, {i});
        entities.push_back(e);
    }
    // Holes from removal and destruction move values around in the arrays.
    world.RemoveComponent<Armor>(entities[3]);
    world.DestroyEntity(entities[6]);

    Query<Health, Armor> query;
    query.Refresh(world);
    // 332 entities still match and must fill more than one chunk, or the walk would not cross a
    // chunk border.
    ASSERT_GT(query.ChunkCount(), 1u);
    for (std::size_t c = 0; c < query.ChunkCount(); ++c) {
        const auto chunk = query.GetChunk(c);
        for (std::size_t i = 0; i < chunk.Count(); ++i) {
            EXPECT_EQ(chunk.Get<Health>(i).Value, chunk.Get<Armor>(i).Value);
            ++chunk.Get<Health>(i).Visits;
        }
    }
    std::size_t matched = 0;
    for (int i = 0; i < 1000; ++i) {
        const Health* health = world.TryGetComponent<Health>(entities[i]);
        if (i == 6) {
            EXPECT_EQ(health, nullptr);
            continue;
        }
        const bool expected = i % 3 == 0 && i != 3;
        EXPECT_EQ(health->Visits, expected ? 1 : 0) << i;
        matched += expected;
    }
    EXPECT_EQ(query.EntityCount(), matched);
}

TEST(EntitiesWorld, QueryOverATypeNobodyCarriesIsEmpty) {
    World world;
    // Health exists but Clock was not added to any entity, so the query must cope with a type the
    // world has not stored.
    world.AddComponent<Health>(world.CreateEntity());
    Query<Health, Clock> query;
    query.Refresh(world);
    EXPECT_TRUE(query.IsEmpty());
    EXPECT_EQ(query.ChunkCount(), 0u);
}

TEST(EntitiesWorld, SingletonsComeAndGo) {
    World world;
    EXPECT_FALSE(world.HasSingleton<Clock>());
    EXPECT_EQ(world.TryGetSingleton<Clock>(), nullptr);

    const Entity entity = world.CreateSingleton<Clock>("clock", {0.5f});
    EXPECT_EQ(world.GetName(entity), "clock");
    ASSERT_NE(world.TryGetSingleton<Clock>(), nullptr);
    EXPECT_EQ(world.TryGetSingleton<Clock>()->Seconds, 0.5f);
    EXPECT_EQ(world.GetSingletonEntity<Clock>(), entity);
    // A second singleton of the same type is refused while the first exists; after
    // DestroySingleton a new one may be made.
    EXPECT_THROW(world.CreateSingleton<Clock>(""), Framework::InvalidOperationException);

    world.DestroySingleton<Clock>();
    EXPECT_FALSE(world.HasSingleton<Clock>());
    EXPECT_FALSE(world.Exists(entity));
    world.CreateSingleton<Clock>("");
    EXPECT_TRUE(world.HasSingleton<Clock>());
}

TEST(EntitiesWorld, BuffersGrowPerEntity) {
    World world;
    const Entity a = world.CreateEntity();
    const Entity b = world.CreateEntity();
    world.AddBuffer<int>(a).push_back(1);
    world.AddBuffer<int>(b);
    world.TryGetBuffer<int>(a)->push_back(2);
    // Each entity has its own buffer: a's two appends leave b's empty.
    EXPECT_EQ(*world.TryGetBuffer<int>(a), (std::vector<int>{1, 2}));
    EXPECT_TRUE(world.TryGetBuffer<int>(b)->empty());
    world.DestroyEntity(a);
    EXPECT_EQ(world.TryGetBuffer<int>(a), nullptr);
}

TEST(EntitiesWorld, StructuralChangesInsideAJobAreRefused) {
    World world;
    const Entity e = world.CreateEntity();
    world.AddComponent<Health>(e);
    Query<Health> query;
    query.Refresh(world);

    // Atomic because the body may run off the test's thread. One entity means one chunk, so the
    // five attempts are made once and the count ends at 5.
    std::atomic<int> refused{0};
    Jobs::ParallelForChunks(world, query, [&](const Query<Health>::Chunk&) {
        // The unary plus turns each lambda into a plain function pointer, giving the braced list
        // the single element type that auto needs.
        const auto attempts = {
            +[](World& w, Entity x) { w.CreateEntity(); (void)x; },
            +[](World& w, Entity x) { w.DestroyEntity(x); },
            +[](World& w, Entity x) { w.AddComponent<Armor>(x); },
            +[](World& w, Entity x) { w.RemoveComponent<Health>(x); },
            +[](World& w, Entity) { w.CreateSingleton<Clock>(""); },
        };
        for (auto attempt : attempts) {
            try {
                attempt(world, e);
            } catch (const Framework::InvalidOperationException&) {
                ++refused;
            }
        }
    });
    EXPECT_EQ(refused.load(), 5);
    // A refused call must leave the entity and its component as they were.
    EXPECT_TRUE(world.Exists(e));
    EXPECT_TRUE(world.HasComponent<Health>(e));

    // RunBoth counts as a job for both of its functions, and the mark is cleared by the time it
    // returns.
    Jobs::RunBoth(world, [&] { EXPECT_THROW(world.CreateEntity(), Framework::InvalidOperationException); },
                  [&] { EXPECT_TRUE(world.IsJobRunning()); });
    EXPECT_FALSE(world.IsJobRunning());
    EXPECT_NO_THROW(world.CreateEntity());
}

TEST(EntitiesWorld, SystemsRunInTheOrderAdded) {
    struct Recorder : SystemBase {
        Recorder(std::string& log, char name) : log(log), name(name) {}
        void OnCreate(World&) override { log += '+'; }
        void OnUpdate(World&) override { log += name; }
        std::string& log;
        char name;
    };
    World world;
    std::string log;
    world.AddSystem<Recorder>(log, 'a');
    world.AddSystem<Recorder>(log, 'b');
    world.Update();
    world.Update();
    // Both creations come before the first update, and each update goes through a and then b.
    EXPECT_EQ(log, "++abab");
}

struct Team {
    int Id = 0;
    bool Equals(const Team& o) const { return Id == o.Id; }
    // Ids 1 and 3 both hash to 1, so Equals has to tell them apart.
    std::size_t GetHashCode() const { return static_cast<std::size_t>(Id % 2); }  // collisions on purpose
};

TEST(EntitiesWorld, SharedQueryChunksHoldOneValueEachInAscendingIndex) {
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < 700; ++i) {
        const Entity e = world.CreateEntity();
        world.AddComponent<Health>(e, {i});
        // Values 3, 1, 2, 3, 1, 2...: 3 is met first and gets index 0.
        world.SetSharedComponent(e, Team{3 - (i % 3) == 3 ? 3 : (i % 3)});
        entities.push_back(e);
    }
    EXPECT_EQ(world.SharedComponentCount<Team>(), 3u);
    EXPECT_EQ(world.GetSharedComponentValue<Team>(0).Id, 3);
    // A known value gives back its existing index, here 2. The new entity has no Health, so the
    // query below still visits 700.
    EXPECT_EQ(world.SetSharedComponent(world.CreateEntity(), Team{2}), 2u);

    SharedQuery<Team, Health> query;
    query.Refresh(world);
    std::size_t previous = 0, visited = 0;
    // Carried across chunks but compared from a chunk's second item on, because a new chunk may
    // begin a new shared value with lower numbers.
    int lastValue = -1;
    for (std::size_t c = 0; c < query.ChunkCount(); ++c) {
        const std::size_t index = query.ChunkSharedIndex(c);
        EXPECT_GE(index, previous);
        previous = index;
        const auto chunk = query.GetChunk(c);
        EXPECT_LE(chunk.Count(), Query<Health>::kChunkCapacity);
        const int id = world.GetSharedComponentValue<Team>(index).Id;
        for (std::size_t i = 0; i < chunk.Count(); ++i) {
            const int value = chunk.Get<Health>(i).Value;
            EXPECT_EQ(id, 3 - (value % 3) == 3 ? 3 : (value % 3));
            // Within a value the walk order is kept.
            if (i > 0) {
                EXPECT_GT(value, lastValue);
            }
            lastValue = value;
            ++visited;
        }
    }
    EXPECT_EQ(visited, 700u);
    // Three values take indices 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(world.GetSharedComponentValue<Team>(3), Framework::InvalidOperationException);
}

TEST(EntitiesWorld, SystemsThatSayNoAreSkipped) {
    struct Gated : SystemBase {
        bool ShouldRun(World& w) override { return w.HasSingleton<Clock>(); }
        void OnUpdate(World&) override { ++runs; }
        int runs = 0;
    };
    World world;
    Gated& gated = world.AddSystem<Gated>();
    world.Update();
    world.CreateSingleton<Clock>("");
    world.Update();
    // The first update finds no Clock and skips the system; the second runs it.
    EXPECT_EQ(gated.runs, 1);
}

TEST(EntitiesScratchAllocator, HandsOutZeroedAlignedMemoryAndGivesItBackByScope) {
    ScratchAllocator scratch;
    struct alignas(32) Wide {
        float v[8];
    };
    {
        ScratchAllocator::Scope scope(scratch);
        char* c = scope.Allocate<char>(3);
        // The 3 bytes before leave the next free position unaligned, so padding is needed to reach
        // a multiple of 32.
        Wide* w = scope.Allocate<Wide>(2);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) % 32, 0u);
        // Wider than what the heap aligns a block to.
        struct alignas(256) Page {
            char bytes[256];
        };
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(scope.Allocate<Page>(1)) % 256, 0u);
        EXPECT_EQ(w[1].v[7], 0.0f);
        c[0] = 1;
        // Larger than a block, and more after it.
        std::uint64_t* big = scope.Allocate<std::uint64_t>(ScratchAllocator::kBlockSize);
        big[ScratchAllocator::kBlockSize - 1] = 7;
        // Growing must not move earlier memory: w and c are read again after the oversized
        // request.
        EXPECT_EQ(scope.Allocate<int>(1)[0], 0);
        EXPECT_EQ(w[0].v[0], 0.0f);
        EXPECT_EQ(c[0], 1);
        EXPECT_GT(scratch.Used(), ScratchAllocator::kBlockSize);
    }
    EXPECT_EQ(scratch.Used(), 0u);
    // Memory given back is handed out again, zeroed.
    EXPECT_EQ(scratch.Allocate<char>(1)[0], 0);
    // That byte was taken outside a scope, so it stays in use until Reset.
    scratch.Reset();
    EXPECT_EQ(scratch.Used(), 0u);
}

TEST(EntitiesFixedString, CutsAtAWholeUtf8Sequence) {
    const std::string ascii(130, 'a');
    // 42 three-byte characters are 126 bytes; the 43rd would end at 129.
    std::string cjk;
    for (int i = 0; i < 43; ++i) cjk += "\xE4\xB8\xAD";
    // 127 bytes of ASCII and then a two-byte character.
    const std::string straddle = std::string(127, 'b') + "\xC3\xA9";
    struct Case {
        std::string text;
        std::size_t length;
    };
    // The full 128 bytes count as text, so the last case is kept whole. In the straddling text a
    // plain cut at 128 would keep the first byte of a two-byte character, so the length drops to
    // 127.
    for (const Case& c : {Case{"joint", 5}, Case{ascii, 128}, Case{cjk, 126}, Case{straddle, 127},
                          Case{std::string(128, 'c'), 128}}) {
        const FixedString128 s(c.text);
        EXPECT_EQ(s.Length(), c.length);
        EXPECT_EQ(s.View(), std::string_view(c.text).substr(0, c.length));
    }
}

}  // namespace
}  // namespace Engine::Entities
