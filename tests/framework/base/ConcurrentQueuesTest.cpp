/*
 * Checks the blocking queue, the concurrent queue and the concurrent map, first on one thread for
 * their closing and copying rules, then with several threads at once. The threaded tests give each
 * thread its own range of numbers, so the totals after joining can be worked out exactly.
 */
#include "framework/base/BlockingQueue.h"
#include "framework/base/ConcurrentMap.h"
#include "framework/base/ConcurrentQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace Framework {
namespace {

TEST(BlockingQueueTest, CompleteAddingRefusesAddsAndLetsTakersDrainThenStop) {
    BlockingQueue<int> queue;
    queue.Add(1);
    queue.Add(2);
    queue.CompleteAdding();
    EXPECT_THROW(queue.Add(3), InvalidOperationException);
    // Closed to adds is not yet completed: the two queued items have to be taken first.
    EXPECT_FALSE(queue.IsCompleted());
    EXPECT_EQ(queue.Take(), 1);
    EXPECT_EQ(queue.Take(), 2);
    // On a closed and empty queue Take returns nothing instead of waiting, which is what ends a
    // taker's loop.
    EXPECT_EQ(queue.Take(), std::nullopt);
    EXPECT_TRUE(queue.IsCompleted());
}

TEST(ConcurrentMapTest, LookupsHandOutCopiesThatOutliveRemoval) {
    ConcurrentMap<int, std::shared_ptr<int>> map;
    EXPECT_TRUE(map.TryAdd(1, std::make_shared<int>(10)));
    EXPECT_FALSE(map.TryAdd(1, std::make_shared<int>(11)));
    const auto held = map.TryGetValue(1);
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(map.TryRemove(1).has_value());
    EXPECT_FALSE(map.TryRemove(1).has_value());
    // The copied shared_ptr keeps the value alive after the map has dropped its entry.
    EXPECT_EQ(**held, 10);
    EXPECT_EQ(map.Count(), 0u);
}

TEST(ConcurrentQueuesThreads, EveryItemReachesExactlyOneTakerInProducerOrder) {
    BlockingQueue<int> queue;
    constexpr int kProducers = 4;
    constexpr int kEach = 2000;
    // Sized before the threads start, so the references they hold stay valid. Each taker writes
    // only to its own vector and needs no lock.
    std::vector<std::vector<int>> taken(3);
    std::vector<std::thread> takers;
    for (auto& mine : taken) {
        takers.emplace_back([&queue, &mine] {
            while (auto item = queue.Take()) mine.push_back(*item);
        });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            // The number encodes its producer: item 5 of producer 2 is 4005, and 4005 / 2000 gives
            // 2 again.
            for (int i = 0; i < kEach; ++i) queue.Add(p * kEach + i);
        });
    }
    for (auto& t : producers) t.join();
    // Must come after the producers are joined, since a later Add would raise, and before the
    // takers are joined, since they would wait forever.
    queue.CompleteAdding();
    for (auto& t : takers) t.join();
    std::set<int> all;
    for (const auto& mine : taken) {
        // Each taker sees each producer's items in the order they were added.
        std::vector<int> last(kProducers, -1);
        for (const int item : mine) {
            EXPECT_GT(item, last[static_cast<std::size_t>(item / kEach)]);
            last[static_cast<std::size_t>(item / kEach)] = item;
            all.insert(item);
        }
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kProducers * kEach));
}

TEST(ConcurrentQueuesThreads, ConcurrentQueueAndMapUnderContention) {
    ConcurrentQueue<int> queue;
    ConcurrentMap<int, int> map;
    std::atomic<int> dequeued{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i) {
                queue.Enqueue(i);
                map.Set(t * 1000 + i, i);
                // May take an item queued by another thread, so only the total is predictable.
                if (queue.TryDequeue()) ++dequeued;
                // Only this thread's previous key: at i = 0 that would be another thread's last one.
                if (i > 0) map.TryRemove(t * 1000 + i - 1);
            }
        });
    }
    for (auto& t : threads) t.join();
    while (queue.TryDequeue()) ++dequeued;
    EXPECT_EQ(dequeued, 4000);
    // Each thread leaves just its last key, such as 2999 for t = 2.
    EXPECT_EQ(map.Count(), 4u);
}

}  // namespace
}  // namespace Framework
