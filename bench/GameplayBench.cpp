// Gameplay support: behaviour-tree assets parsed from memory beside a plain
// copy of the same bytes; trees built from a cached configuration and
// destroyed, with the allocations of each round counted; Play of a wide
// sequence beside a hand-written switch over the same tree.

#include "framework/reference/ReferencePool.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/behaviour_tree/BehaviourTree.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// Counts every allocation; out of line so an inlined free never meets the
// library's new.
[[gnu::noinline]] void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Framework::BehaviourTree;
using Bytes = std::vector<std::uint8_t>;

// Writes assets in the layout the configuration reads.
class AssetWriter {
public:
    void Int(std::int32_t value) {
        for (int i = 0; i < 4; ++i) mBytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
    }
    void Text(const std::string& text) {
        Int(static_cast<std::int32_t>(text.size()));
        mBytes.insert(mBytes.end(), text.begin(), text.end());
    }
    void Record(const std::string& config, std::int32_t id, const std::string& node, const std::vector<std::int32_t>& childs) {
        Text(config);
        Int(id);
        Text(node);
        Int(static_cast<std::int32_t>(childs.size()));
        for (std::int32_t child : childs) Int(child);
    }
    Bytes& Data() { return mBytes; }

private:
    Bytes mBytes;
};

// A root sequence over `groups` sequences of `leaves` log actions each.
Bytes TwoLevelAsset(int groups, int leaves) {
    AssetWriter out;
    out.Int(0);
    out.Int(1 + groups * (1 + leaves));
    std::vector<std::int32_t> top;
    for (int g = 0; g < groups; ++g) top.push_back(1 + g * (1 + leaves));
    out.Record("Framework.BehaviourTree.NodeConfig", 0, "Framework.BehaviourTree.Sequence", top);
    for (int g = 0; g < groups; ++g) {
        const int id = top[static_cast<std::size_t>(g)];
        std::vector<std::int32_t> childs;
        for (int l = 1; l <= leaves; ++l) childs.push_back(id + l);
        out.Record("Framework.BehaviourTree.NodeConfig", id, "Framework.BehaviourTree.Sequence", childs);
        for (std::int32_t child : childs) {
            out.Record("Framework.BehaviourTree.LogActionConfig", child, "Framework.BehaviourTree.LogAction", {});
            out.Text("step " + std::to_string(child));
        }
    }
    return out.Data();
}

void BM_ParseConfig10000Nodes(benchmark::State& state) {
    const Bytes asset = TwoLevelAsset(99, 100);  // 1 + 99 × 101 = 10,000 nodes
    Framework::RegisterGameplayTypes();
    const long before = gAllocations.load();
    for (auto _ : state) {
        auto* config = Framework::ReferencePool::Acquire<BehaviourTreeConfig>();
        config->Parse(asset);
        benchmark::DoNotOptimize(config->Nodes()->Count());
        Framework::ReferencePool::Release(config);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * asset.size()));
    state.counters["allocs/parse"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ParseConfig10000Nodes);

void BM_CopyAssetBytes10000Nodes(benchmark::State& state) {
    const Bytes asset = TwoLevelAsset(99, 100);
    Bytes copy(asset.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), asset.data(), asset.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * asset.size()));
}
BENCHMARK(BM_CopyAssetBytes10000Nodes);

BehaviourTreeConfig* ParsedConfig(const Bytes& asset) {
    Framework::RegisterGameplayTypes();
    auto* config = Framework::ReferencePool::Acquire<BehaviourTreeConfig>();
    config->Parse(asset);
    return config;
}

void BM_BuildAndDestroyTree1000Nodes(benchmark::State& state) {
    BehaviourTreeConfig* config = ParsedConfig(TwoLevelAsset(9, 110));  // 1 + 9 × 111 = 1,000 nodes
    // One round fills the pools; the rounds after reuse their records.
    Framework::ReferencePool::Release(BehaviourTree::Create(0, "warm", config, {}, {}));
    const long before = gAllocations.load();
    for (auto _ : state) {
        BehaviourTree* tree = BehaviourTree::Create(0, "bench", config, {}, {});
        benchmark::DoNotOptimize(tree);
        Framework::ReferencePool::Release(tree);
    }
    state.counters["allocs/round"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
    Framework::ReferencePool::Release(config);
}
BENCHMARK(BM_BuildAndDestroyTree1000Nodes);

constexpr int kWide = 1000;

void BM_PlayWideSequence(benchmark::State& state) {
    BehaviourTreeConfig* config = ParsedConfig(TwoLevelAsset(1, kWide - 2));
    BehaviourTree* tree = BehaviourTree::Create(0, "wide", config, {}, {});
    const long before = gAllocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(tree->Play());
    state.counters["allocs/play"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
    Framework::ReferencePool::Release(tree);
    Framework::ReferencePool::Release(config);
}
BENCHMARK(BM_PlayWideSequence);

// The same tree as plain data walked by a switch: what the runtime's
// virtual calls and status bookkeeping cost beside it.
enum class Kind : std::uint8_t { Sequence, Log };
struct PlainNode {
    Kind kind;
    RunningStatus status;
    std::vector<int> childs;
};

RunningStatus RunPlain(std::vector<PlainNode>& nodes, int index) {
    PlainNode& node = nodes[static_cast<std::size_t>(index)];
    switch (node.kind) {
        case Kind::Log: node.status = RunningStatus::Success; break;
        case Kind::Sequence: {
            node.status = RunningStatus::Success;
            for (int child : node.childs) {
                if (RunPlain(nodes, child) == RunningStatus::Failure) {
                    node.status = RunningStatus::Failure;
                    break;
                }
            }
            break;
        }
    }
    return node.status;
}

void BM_PlayWideSequenceHandWritten(benchmark::State& state) {
    std::vector<PlainNode> nodes(kWide);
    nodes[0] = {Kind::Sequence, RunningStatus::Initialization, {1}};
    nodes[1].kind = Kind::Sequence;
    for (int i = 2; i < kWide; ++i) {
        nodes[1].childs.push_back(i);
        nodes[static_cast<std::size_t>(i)].kind = Kind::Log;
    }
    for (auto _ : state) {
        for (auto& node : nodes) node.status = RunningStatus::Initialization;
        benchmark::DoNotOptimize(RunPlain(nodes, 0));
    }
}
BENCHMARK(BM_PlayWideSequenceHandWritten);

}  // namespace

BENCHMARK_MAIN();
