// The containers' per-operation cost at growing sizes, each beside a plain
// std container doing the same job. Constant-time operations must stay flat
// as the size grows.

#include "framework/collections/ArrayMultimap.h"
#include "framework/collections/DoubleKeyMap.h"
#include "framework/collections/DoublyLinkedList.h"
#include "framework/collections/MapedArray.h"
#include "framework/collections/MapedUnsortedArray.h"
#include "framework/collections/TwoLevelDeepMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <list>
#include <unordered_map>
#include <vector>

namespace {

using namespace Framework::DataStruct;

constexpr int kMin = 1 << 8;
constexpr int kMax = 1 << 16;

// Removes a pair from the middle and puts it back at the end.
void BM_MapedUnsortedArrayRemoveByKey(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MapedUnsortedArray<int, int> array;
    for (int k = 0; k < n; ++k) array.PushBack(k, k);
    int key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(array.RemoveByKey(key));
        array.PushBack(key, key);
        key = (key + 7919) % n;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MapedUnsortedArrayRemoveByKey)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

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
        benchmark::DoNotOptimize(array.SetByKey(key));
        benchmark::DoNotOptimize(array.SetByIndex(key));
        key = (key + 7919) % n;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MapedArrayByKeyAndIndex)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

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
    for (int k = 0; k < n; ++k) map.Set(k, -k, k);
    int key = 0;
    for (auto _ : state) {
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
    for (int k = 0; k < n; ++k) map.Set(k % 64, k, k);
    int value = 0;
    for (auto _ : state) {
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
        list.splice(list.end(), list, list.begin());
        benchmark::DoNotOptimize(list.back());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_StdListMoveHeadToTail)->RangeMultiplier(4)->Range(kMin, kMax)->Complexity();

}  // namespace

BENCHMARK_MAIN();
