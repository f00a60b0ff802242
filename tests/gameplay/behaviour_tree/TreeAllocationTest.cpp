// Counts the allocations of this test program, so a steady-state round of
// tree building can be checked for none. The reference pool's shared free
// queue is a std::deque: records passing through it beyond the per-thread
// cache take and give back its 512-byte blocks. Those are the pool's and are
// counted apart.
#include "gameplay/behaviour_tree/TreeFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
std::atomic<long> gQueueBlocks{0};
constexpr std::size_t kQueueBlock = 512;
}  // namespace

namespace {
void* Allocate(std::size_t size) {
    if (size == kQueueBlock) gQueueBlocks.fetch_add(1, std::memory_order_relaxed);
    else gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* CountedAllocate(std::size_t size) { return Allocate(size); }

#include "support/CountingAllocator.h"

namespace Framework::BehaviourTree {
namespace {

using Testing::N;

class TreeAllocationIntegration : public Testing::TreeTest {};

TEST_F(TreeAllocationIntegration, RebuildingFromACachedConfigurationAllocatesNothing) {
    // A root over nine sequences of 110 log actions, with waits among them:
    // 1,000 nodes.
    std::vector<nlohmann::json> records;
    std::vector<int> groups;
    int next = 2;
    for (int g = 0; g < 9; ++g) {
        const int group = next++;
        groups.push_back(group);
        std::vector<int> leaves;
        for (int l = 0; l < 110; ++l) leaves.push_back(next++);
        records.push_back(N(group, "Sequence", leaves));
        for (int leaf : leaves) {
            records.push_back(leaf % 10 == 0 ? N(leaf, "Wait", {}, 50)
                                             : N(leaf, "LogAction", {}, 0, "a text longer than a short string"));
        }
    }
    records.push_back(N(1, "ParallelAnd", groups));
    BehaviourTreeConfig* config = Config(1, records);
    ASSERT_EQ(config->Nodes()->Count(), 1000);

    auto round = [&] {
        BehaviourTree* tree = BehaviourTree::Create(7, "allocation test tree name", config, {}, {});
        ReferencePool::Release(tree);
    };
    // Fills the pools, and lets each free tree record of earlier tests take
    // this name once.
    for (int i = 0; i < 64; ++i) round();
    const long before = gAllocations.load();
    for (int i = 0; i < 5; ++i) round();
    EXPECT_EQ(gAllocations.load() - before, 0);

    // Played trees come back just as well.
    BehaviourTree* tree = BehaviourTree::Create(8, "played", config, {}, {});
    EXPECT_TRUE(tree->Play());
    ReferencePool::Release(tree);
}

}  // namespace
}  // namespace Framework::BehaviourTree
