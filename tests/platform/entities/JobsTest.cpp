/*
 * Runs the same five-frame job chain over two identically filled worlds, one serially and one in
 * parallel, and demands equal bytes. Within a frame the first job steps the values and the second
 * copies them through links, so the copies are right only if the first job has finished by the
 * time the second reads.
 */
#include "platform/entities/Jobs.h"
#include "platform/entities/Lookup.h"
#include "platform/entities/Query.h"
#include "platform/entities/World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace Engine::Entities {
namespace {

struct Value {
    float X = 0;
};
struct Link {
    Entity Other;
    float Copied = 0;
};

// Steps every value, then copies a neighbour's value through a lookup, the
// way the render systems chain their jobs.
std::vector<float> RunFrames(World& world, const std::vector<Entity>& entities) {
    Query<Value> values;
    Query<Link> links;
    values.Refresh(world);
    links.Refresh(world);
    for (int frame = 0; frame < 5; ++frame) {
        Jobs::ParallelForChunks(world, values, [](const Query<Value>::Chunk& chunk) {
            for (std::size_t i = 0; i < chunk.Count(); ++i) {
                float& x = chunk.Get<Value>(i).X;
                x = std::sin(x) * 1.5f + 0.25f;
            }
        });
        const ReadOnlyLookup<Value> lookup(world);
        std::atomic<int> second{0};
        Jobs::RunBoth(
            world,
            [&] {
                Jobs::ParallelForChunks(world, links, [&](const Query<Link>::Chunk& chunk) {
                    for (std::size_t i = 0; i < chunk.Count(); ++i) {
                        Link& link = chunk.Get<Link>(i);
                        if (const Value* v = lookup.TryGet(link.Other)) link.Copied = v->X;
                    }
                });
            },
            [&] { second.fetch_add(1); });
        // RunBoth has returned here, so its second function must have run exactly once this frame.
        EXPECT_EQ(second.load(), 1);
    }
    // Results are gathered in creation order, a value then its copy, so chunk layout does not
    // affect the comparison.
    std::vector<float> out;
    for (const Entity e : entities) {
        out.push_back(world.GetComponent<Value>(e).X);
        out.push_back(world.GetComponent<Link>(e).Copied);
    }
    return out;
}

void Populate(World& world, std::vector<Entity>& entities) {
    for (int i = 0; i < 5000; ++i) {
        const Entity e = world.CreateEntity();
        world.AddComponent<Value>(e, {static_cast<float>(i) * 0.01f});
        entities.push_back(e);
    }
    // A second loop, because links point ahead: entity 1000 links to 7000 % 5000 = 2000, which the
    // first loop would not have made yet.
    for (int i = 0; i < 5000; ++i) {
        world.AddComponent<Link>(entities[static_cast<std::size_t>(i)], {entities[static_cast<std::size_t>((i * 7) % 5000)]});
    }
}

// Not a Threads suite: the jobs hand work over inside oneTBB, whose
// uninstrumented build the thread sanitizer cannot see into, so it would
// report TBB's own hand-offs as races on our data.
TEST(EntitiesJobsParallel, ParallelRunMatchesTheSerialRunBitForBit) {
    World serialWorld, parallelWorld;
    std::vector<Entity> serialEntities, parallelEntities;
    Populate(serialWorld, serialEntities);
    Populate(parallelWorld, parallelEntities);
    std::vector<float> serial;
    {
        // Ends with this block, so the second run below is free to go parallel.
        Jobs::SerialScope one;
        serial = RunFrames(serialWorld, serialEntities);
    }
    const std::vector<float> parallel = RunFrames(parallelWorld, parallelEntities);
    ASSERT_EQ(serial.size(), parallel.size());
    // Compares bits, not values: == would accept 0.0 against -0.0. The size check above keeps
    // memcmp inside both arrays.
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace Engine::Entities
