// The containers' per-operation cost at growing sizes, each beside a plain
// std container doing the same job. Constant-time operations must stay flat
// as the size grows.

#include "framework/collections/maps/ArrayMultimap.h"
#include "framework/collections/maps/DoubleKeyMap.h"
#include "framework/collections/lists/DoublyLinkedList.h"
#include "framework/collections/lists/KeyedPriorityQueue.h"
#include "framework/collections/maps/LruDictionary.h"
#include "framework/collections/lists/MapedArray.h"
#include "framework/collections/lists/MapedUnsortedArray.h"
#include "framework/collections/maps/TwoLevelDeepMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <queue>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using namespace Framework::DataStruct;

// With a multiplier of 4 the sizes are 256, 1024, 4096, 16384 and 65536, and Complexity() fits a
// growth curve to the times at these five points. All of them are powers of two, which the key
// stepping in the loops below relies on.
constexpr int kMin = 1 << 8;
constexpr int kMax = 1 << 16;

// Removes a pair from the middle and puts it back at the end.
void BM_MapedUnsortedArrayRemoveByKey(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MapedUnsortedArray<int, int> array;
    for (int k = 0; k < n; ++k) array.PushBack(k, k);
    int key = 0;
    for (auto _ : state) {
        // The removed key is put back in the same iteration, so the size stays at n and the next
        // key is sure to be present.
        benchmark::DoNotOptimize(array.RemoveByKey(key));
        array.PushBack(key, key);
        // The step is odd and n is a power of two, so the walk reaches every key once before it
        // repeats. With n = 256 it goes 0, 239, 222 and so on, which avoids measuring only
        // neighbouring keys.
        key = (key + 7919) % n;
    }
    // Hands n to the complexity fit; without it Complexity() would have no size to set against the
    // time.
    state.SetComplexityN(n);
}
BENCHMARK(BM_MapedUnsortedArrayRemoveByKey)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

// The std counterpart does the same erase and insert over the same key walk, but keeps no order of
// insertion.
void BM_StdUnorderedMapEraseInsert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unordered_map<int, int> map;
    for (int k = 0; k < n; ++k) map.emplace(k, k);
    int key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.erase(key));
        map.emplace(key, key);
        key = (key + 7919) % n;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_StdUnorderedMapEraseInsert)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

// Front operations shift the sequence: linear by design.
void BM_MapedArrayPopFrontPushBack(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MapedArray<int, int> array;
    for (int k = 0; k < n; ++k) array.PushBack(k, k);
    // New keys start at n and keep rising, so a pushed key never meets one that is still held.
    // With n = 256 the first pass drops key 0 and adds key 256, and the size stays at 256.
    int key = n;
    for (auto _ : state) {
        benchmark::DoNotOptimize(array.PopFront());
        array.PushBack(key++, 0);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MapedArrayPopFrontPushBack)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

void BM_MapedArrayByKeyAndIndex(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MapedArray<int, int> array;
    for (int k = 0; k < n; ++k) array.PushBack(k, k);
    int key = 0;
    for (auto _ : state) {
        // The pairs were pushed as 0 to n-1 in order, so position k holds key k and both calls
        // reach the same pair, once by key and once by index.
        benchmark::DoNotOptimize(array.SetByKey(key));
        benchmark::DoNotOptimize(array.SetByIndex(key));
        key = (key + 7919) % n;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MapedArrayByKeyAndIndex)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

// The deque drops its front without shifting the rest, so it shows what the same traffic costs
// when no lookup by key is kept.
void BM_StdDequePopFrontPushBack(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::deque<std::pair<int, int>> deque;
    for (int k = 0; k < n; ++k) deque.emplace_back(k, k);
    int key = n;
    for (auto _ : state) {
        deque.pop_front();
        deque.emplace_back(key++, 0);
        benchmark::DoNotOptimize(deque.front());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_StdDequePopFrontPushBack)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

void BM_DoubleKeyMapSetAndLookUp(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DoubleKeyMap<int, int, int> map;
    // The second key is the negated first, so both sides are unique: 5 is stored under 5 and -5,
    // and 0 under 0 on both sides.
    for (int k = 0; k < n; ++k) map.Set(k, -k, k);
    int key = 0;
    for (auto _ : state) {
        // Deleting through the second key has to clear the first one too. The entry is then set
        // again, so each pass starts with n complete entries.
        map.DeleteByKey2(-key);
        map.Set(key, -key, key);
        benchmark::DoNotOptimize(map.getByKey1(key));
        key = (key + 7919) % n;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DoubleKeyMapSetAndLookUp)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

void BM_StdTwoUnorderedMapsSetAndLookUp(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unordered_map<int, int> byKey1;
    std::unordered_map<int, int> byKey2;
    for (int k = 0; k < n; ++k) {
        byKey1.emplace(k, k);
        byKey2.emplace(-k, k);
    }
    int key = 0;
    for (auto _ : state) {
        // The second map supplies the first key, so it must be read before its own entry is
        // erased: for key 239, at(-239) gives 239. at() would throw for a missing key, but every
        // pass puts back what it removed.
        byKey1.erase(byKey2.at(-key));
        byKey2.erase(-key);
        byKey1.emplace(key, key);
        byKey2.emplace(-key, key);
        benchmark::DoNotOptimize(byKey1.find(key));
        key = (key + 7919) % n;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_StdTwoUnorderedMapsSetAndLookUp)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

void BM_TwoLevelDeepMapSetAndDeleteValue(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TwoLevelDeepMap<int, int, int> map(true);
    // Values are spread over 64 outer keys, so the inner groups grow with n: 4 values each at 256
    // and 1024 each at 65536. A delete that searched through a group would show up as rising time.
    for (int k = 0; k < n; ++k) map.Set(k % 64, k, k);
    int value = 0;
    for (auto _ : state) {
        // Only the value is passed, so the map has to find both keys by itself. The value then
        // returns to its old place, for example 239 under outer key 47.
        map.DeleteValue(value);
        map.Set(value % 64, value, value);
        value = (value + 7919) % n;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_TwoLevelDeepMapSetAndDeleteValue)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

void BM_ArrayMultimapPutAndDeleteEntry(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ArrayMultimap<int, int> map;
    for (int k = 0; k < n; ++k) map.Put(k, k);
    int key = 0;
    for (auto _ : state) {
        // Each key holds one non-negative value, so -1 is always the added entry. The list goes
        // from one value to two and back, which means n changes the number of keys and not the
        // length of a list.
        map.Put(key, -1);
        benchmark::DoNotOptimize(map.DeleteEntry(key, -1));
        key = (key + 7919) % n;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ArrayMultimapPutAndDeleteEntry)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

void BM_StdUnorderedMapOfVectorsPutAndDelete(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unordered_map<int, std::vector<int>> map;
    for (int k = 0; k < n; ++k) map[k].push_back(k);
    int key = 0;
    for (auto _ : state) {
        auto& values = map[key];
        values.push_back(-1);
        // The search covers two values at most and is sure to succeed, since -1 was pushed just
        // before; erasing end() would be undefined.
        values.erase(std::find(values.begin(), values.end(), -1));
        benchmark::DoNotOptimize(values.data());
        key = (key + 7919) % n;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_StdUnorderedMapOfVectorsPutAndDelete)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

// Every operation on a caller-held node is constant time, checks included.
void BM_DoublyLinkedListMoveHeadToTail(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DoublyLinkedList<int> list;
    for (int k = 0; k < n; ++k) list.PushBack(k);
    for (auto _ : state) {
        // The node taken off the front is the one linked in again behind the tail. With at least
        // 256 nodes the list is never empty after the pop, so there is a tail to add after.
        auto node = list.PopFront();
        list.AddAfter(list.tail(), node);
        benchmark::DoNotOptimize(node.get());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DoublyLinkedListMoveHeadToTail)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

void BM_StdListMoveHeadToTail(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::list<int> list;
    for (int k = 0; k < n; ++k) list.push_back(k);
    for (auto _ : state) {
        // Splicing relinks the first node at the end without allocating or copying, which makes
        // this the lowest cost to compare against.
        list.splice(list.end(), list, list.begin());
        benchmark::DoNotOptimize(list.back());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_StdListMoveHeadToTail)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

// The keyed priority queue against std::priority_queue, and the LRU
// dictionary against a plain std::list + unordered_map LRU, on the same
// seeded workloads.
struct Payload {
    int id;
};

// The fixed seed gives both queues the same priorities, from 0 to 999999. Equal priorities can
// occur, so neither benchmark may depend on the order among them.
std::vector<int> RandomPriorities(std::size_t n) {
    std::mt19937 rng(42);
    std::vector<int> priorities(n);
    for (int& p : priorities) p = static_cast<int>(rng() % 1000000);
    return priorities;
}

// Fill with n entries, then drain them all.
void BM_KeyedPriorityQueue_FillDrain(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<int> priorities = RandomPriorities(n);
    std::vector<Payload> payloads(n);
    // The values are pointers because the drain loop stops at the first null that Dequeue returns;
    // no address taken from `payloads` is null. The queue is drained before the next fill, so keys
    // 0 to n-1 can be used again.
    Framework::KeyedPriorityQueue<int, const Payload*, int> queue;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) queue.Enqueue(static_cast<int>(i), &payloads[i], priorities[i]);
        while (const Payload* p = queue.Dequeue()) benchmark::DoNotOptimize(p);
    }
    // One item stands for an enqueue together with its dequeue.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_StdPriorityQueue_FillDrain(benchmark::State& state) {
    struct Entry {
        int priority;
        int key;
        const Payload* value;
        bool operator>(const Entry& other) const { return priority > other.priority; }
    };
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<int> priorities = RandomPriorities(n);
    std::vector<Payload> payloads(n);
    // std::greater turns the default largest-first heap around, so priorities 5, 2, 9 leave as 2,
    // 5, 9.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) queue.push(Entry{priorities[i], static_cast<int>(i), &payloads[i]});
        while (!queue.empty()) {
            benchmark::DoNotOptimize(queue.top().value);
            queue.pop();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

BENCHMARK(BM_KeyedPriorityQueue_FillDrain)->Arg(1 << 10)->Arg(1 << 16);
BENCHMARK(BM_StdPriorityQueue_FillDrain)->Arg(1 << 10)->Arg(1 << 16);

// A cache of 1,024 entries over 4,096 keys with a skewed key choice: three
// lookups (each refreshing its entry) to one insert or update, which evicts
// once the cache is full.
struct LruOp {
    int key;
    bool write;
};

// Both caches replay the same 65536 seeded operations. The geometric draw has a mean of 899, so
// about two thirds of the keys fall below 1024 and larger ones grow rarer; the remainder folds the
// long tail back into 0 to 4095. Roughly one operation in four is a write.
std::vector<LruOp> LruWorkload() {
    std::mt19937 rng(7);
    std::geometric_distribution<int> skew(1.0 / 900);
    std::vector<LruOp> ops(1 << 16);
    for (LruOp& op : ops) op = LruOp{skew(rng) % 4096, rng() % 4 == 0};
    return ops;
}

constexpr int kLruCapacity = 1024;

void BM_LruDictionary_Mixed(benchmark::State& state) {
    const std::vector<LruOp> ops = LruWorkload();
    // Declared before the cache, whose eviction callback holds it by reference.
    std::int64_t evictions = 0;
    Framework::Extensions::Collections::LruDictionary<int, std::int64_t> lru(
        kLruCapacity, [&](const int&, const std::int64_t&) { ++evictions; });
    std::int64_t sum = 0;
    // The cache is not emptied between iterations: the first pass starts cold and the later ones
    // start with what the previous pass left.
    for (auto _ : state) {
        for (const LruOp& op : ops) {
            if (op.write) {
                lru.AddOrUpdate(op.key, op.key);
            } else {
                std::int64_t value = 0;
                if (lru.TryGetValue(op.key, value, false)) sum += value;
            }
        }
    }
    // The sum depends on every value found, so the compiler cannot drop the lookups.
    benchmark::DoNotOptimize(sum);
    // Reported as the total divided by the iterations. The cold first pass evicts less than the
    // later ones, so the average shifts a little with the number of iterations.
    state.counters["evictions"] = benchmark::Counter(static_cast<double>(evictions), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ops.size()));
}

// The textbook LRU the dictionary is compared with.
class PlainLru {
public:
    explicit PlainLru(std::size_t capacity, std::function<void(int, std::int64_t)> onEvict)
        : mCapacity(capacity), mOnEvict(std::move(onEvict)) {
        mIndex.reserve(capacity);
    }
    // A hit moves the node to the back, which makes it the last to be evicted. Splicing keeps list
    // iterators valid, so the index needs no change. A miss leaves `value` and the order
    // untouched.
    bool TryGetValue(int key, std::int64_t& value) {
        auto it = mIndex.find(key);
        if (it == mIndex.end()) return false;
        mOrder.splice(mOrder.end(), mOrder, it->second);
        value = it->second->second;
        return true;
    }
    // Inserts or overwrites, and either way makes the key the most recent. With capacity 2, adding
    // 1 and 2, reading 1 and then adding 3 evicts 2.
    void AddOrUpdate(int key, std::int64_t value) {
        if (auto it = mIndex.find(key); it != mIndex.end()) {
            it->second->second = value;
            mOrder.splice(mOrder.end(), mOrder, it->second);
        } else {
            // The list node has to exist first, because the index stores an iterator to it.
            mOrder.emplace_back(key, value);
            mIndex.emplace(key, std::prev(mOrder.end()));
        }
        // The size may pass the capacity by one until this loop runs. With a capacity of 0 the
        // entry just added is evicted at once.
        while (mIndex.size() > mCapacity) {
            // Key and value are copied out, since the node is gone by the time the callback
            // receives them. The callback therefore sees a cache that no longer holds the entry.
            auto [oldKey, oldValue] = mOrder.front();
            mIndex.erase(oldKey);
            mOrder.pop_front();
            mOnEvict(oldKey, oldValue);
        }
    }

private:
    std::size_t mCapacity;
    std::function<void(int, std::int64_t)> mOnEvict;
    // Runs from the least recently used entry at the front to the most recent at the back. Each
    // node has exactly one entry in mIndex, so the two must be changed together.
    std::list<std::pair<int, std::int64_t>> mOrder;
    std::unordered_map<int, std::list<std::pair<int, std::int64_t>>::iterator> mIndex;
};

void BM_PlainLru_Mixed(benchmark::State& state) {
    const std::vector<LruOp> ops = LruWorkload();
    std::int64_t evictions = 0;
    PlainLru lru(kLruCapacity, [&](int, std::int64_t) { ++evictions; });
    std::int64_t sum = 0;
    for (auto _ : state) {
        for (const LruOp& op : ops) {
            if (op.write) {
                lru.AddOrUpdate(op.key, op.key);
            } else {
                std::int64_t value = 0;
                if (lru.TryGetValue(op.key, value)) sum += value;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["evictions"] = benchmark::Counter(static_cast<double>(evictions), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ops.size()));
}

// No size argument: capacity and workload are fixed, so the two LRU times are compared directly
// and not fitted to a curve.
BENCHMARK(BM_LruDictionary_Mixed);
BENCHMARK(BM_PlainLru_Mixed);

}  // namespace

BENCHMARK_MAIN();
