// Gameplay support: behaviour-tree assets parsed from memory beside a plain
// copy of the same bytes; trees built from a cached configuration and
// destroyed, with the allocations of each round counted; Play of a wide
// sequence beside a hand-written switch over the same tree; A* searches on
// the tests' generated 512 × 512 maps beside the tests' plain A*, with the
// cells each expands and what a search allocates; point-in-polygon queries
// beside Boost.Geometry's covered_by; the entity-component world with 10^6
// entities of two components created, walked and destroyed, and add/remove
// churn, beside plain std::vector + std::unordered_map storage written the
// same way.

#include "framework/reference/ReferencePool.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/ecs/IComponentBase.h"
#include "gameplay/ecs/World.h"
#include "gameplay/geometry/PolygonUtils.h"
#include "gameplay/pathfinding/GridBenchmarkFiles.h"
#include "gameplay/pathfinding/PlainAStar.h"
#include "gameplay/pathfinding/SimplePathfinder.h"
#include "gameplay/behaviour_tree/BehaviourTree.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <unordered_map>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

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


// ---- Grid path finding -------------------------------------------------

using EngineFramework::PathFinding::SimplePathfinder;
using PathFindingTesting::GridMap;
using PathFindingTesting::Scenario;

struct MapCase {
    GridMap map;
    std::vector<Scenario> scenarios;
};

const char* const kMaps[] = {"random512", "maze512", "rooms512"};

// The generated 512 × 512 maps, written once into a temporary folder, read,
// and the folder removed.
const MapCase& Map(int index) {
    static const std::vector<MapCase> maps = [] {
        const auto folder = std::filesystem::temp_directory_path() / ("corvel-gameplay-bench-" + std::to_string(::getpid()));
        const std::string command =
            "/usr/bin/python3 " CORVEL_GAMEPLAY_TEST_DIR "/pathfinding/grid_maps.py " + folder.string() + " all > /dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        std::vector<MapCase> loaded;
        for (const char* name : kMaps) {
            MapCase c;
            c.scenarios = PathFindingTesting::ReadScenarios(folder / (std::string(name) + ".scen"));
            c.map = PathFindingTesting::ReadMap(folder / (std::string(name) + ".map"));
            loaded.push_back(std::move(c));
        }
        std::filesystem::remove_all(folder);
        return loaded;
    }();
    return maps[static_cast<std::size_t>(index)];
}

// Reads how many cells the last search closed.
class CountingFinder : public SimplePathfinder {
public:
    using SimplePathfinder::SimplePathfinder;
    long Expanded() const {
        long closed = 0;
        for (std::int32_t i = 0; i < _gridSize; ++i)
            if (_nodes[static_cast<std::size_t>(i)].SearchId == _searchId - 1 && _nodes[static_cast<std::size_t>(i)].IsClosed) ++closed;
        return closed;
    }
};

void BM_SimplePathfinder512(benchmark::State& state) {
    const MapCase& c = Map(static_cast<int>(state.range(0)));
    const auto flags = c.map.Flags();
    CountingFinder finder(c.map.width, c.map.height, {}, {flags.get(), c.map.Cells()}, false);
    finder.SetDiagonalNoCheck(false);
    long expanded = 0;
    for (const Scenario& s : c.scenarios) {
        finder.FindPath(::Engine::Vector2{s.startX + 0.5f, s.startY + 0.5f}, ::Engine::Vector2{s.goalX + 0.5f, s.goalY + 0.5f});
        expanded += finder.Expanded();
    }
    const long before = gAllocations.load();
    for (auto _ : state) {
        for (const Scenario& s : c.scenarios) {
            benchmark::DoNotOptimize(finder.FindPath(::Engine::Vector2{s.startX + 0.5f, s.startY + 0.5f},
                                                     ::Engine::Vector2{s.goalX + 0.5f, s.goalY + 0.5f}));
        }
    }
    const double searches = static_cast<double>(state.iterations() * c.scenarios.size());
    state.counters["expanded/search"] = static_cast<double>(expanded) / static_cast<double>(c.scenarios.size());
    state.counters["allocs/search"] = static_cast<double>(gAllocations.load() - before) / searches;
    state.SetLabel(kMaps[state.range(0)]);
}
BENCHMARK(BM_SimplePathfinder512)->DenseRange(0, 2);

void BM_PlainAStar512(benchmark::State& state) {
    const MapCase& c = Map(static_cast<int>(state.range(0)));
    PathFindingTesting::PlainAStar plain(c.map);
    long expanded = 0;
    for (const Scenario& s : c.scenarios) {
        plain.Cost(s.startX, s.startY, s.goalX, s.goalY, false);
        expanded += plain.expansions;
    }
    const long before = gAllocations.load();
    for (auto _ : state) {
        for (const Scenario& s : c.scenarios) benchmark::DoNotOptimize(plain.Cost(s.startX, s.startY, s.goalX, s.goalY, false));
    }
    const double searches = static_cast<double>(state.iterations() * c.scenarios.size());
    state.counters["expanded/search"] = static_cast<double>(expanded) / static_cast<double>(c.scenarios.size());
    state.counters["allocs/search"] = static_cast<double>(gAllocations.load() - before) / searches;
    state.SetLabel(kMaps[state.range(0)]);
}
BENCHMARK(BM_PlainAStar512)->DenseRange(0, 2);

// ---- Point in polygon ---------------------------------------------------

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<float>;
using BPolygon = bg::model::polygon<BPoint, false>;

struct PolygonCase {
    std::vector<::Engine::Vector3> vertices;
    BPolygon reference;
    std::vector<::Engine::Vector2> probes;
};

// A star-shaped polygon of `count` vertices and 1,000 probes around it.
PolygonCase MakePolygon(int count) {
    std::mt19937 rng(count);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    PolygonCase c;
    for (int i = 0; i < count; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        const float r = 5 + unit(rng) * 10;
        c.vertices.push_back({r * std::cos(a), 0, r * std::sin(a)});
        bg::append(c.reference.outer(), BPoint(c.vertices.back().x, c.vertices.back().z));
    }
    bg::append(c.reference.outer(), BPoint(c.vertices.front().x, c.vertices.front().z));
    for (int i = 0; i < 1000; ++i) c.probes.push_back({unit(rng) * 32 - 16, unit(rng) * 32 - 16});
    return c;
}

void BM_PointInPolygon(benchmark::State& state) {
    const PolygonCase c = MakePolygon(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int inside = 0;
        for (const auto& p : c.probes) inside += Framework::Engine::Utility::PolygonUtils::PointInPolygon(p, c.vertices);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.probes.size()));
}
BENCHMARK(BM_PointInPolygon)->Arg(4)->Arg(64)->Arg(1024)->Iterations(1000);

void BM_BoostCoveredBy(benchmark::State& state) {
    const PolygonCase c = MakePolygon(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int inside = 0;
        for (const auto& p : c.probes) inside += bg::covered_by(BPoint(p.x, p.y), c.reference);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.probes.size()));
}
BENCHMARK(BM_BoostCoveredBy)->Arg(4)->Arg(64)->Arg(1024)->Iterations(1000);


// ---- Entity-component world ----------------------------------------------

struct BenchPosition : Corvel::ECS::IComponentBase {
    float x = 0, y = 0;
};
struct BenchVelocity : Corvel::ECS::IComponentBase {
    float dx = 1, dy = 1;
};

std::unique_ptr<Corvel::ECS::World> MakeWorld() {
    static const bool registered = [] {
        Framework::RegisterGameplayTypes();
        auto& bench = Framework::TypeRegistry::Instance().CreateAssembly("GameplayBench.Ecs");
        Corvel::ECS::RegisterComponentClass<BenchPosition, Corvel::ECS::IComponentBase>("Bench.Position", &bench);
        Corvel::ECS::RegisterComponentClass<BenchVelocity, Corvel::ECS::IComponentBase>("Bench.Velocity", &bench);
        return true;
    }();
    (void)registered;
    return std::make_unique<Corvel::ECS::World>(std::set<std::string>{"GameplayBench.Ecs"});
}

constexpr int kEntities = 1'000'000;

void BM_EcsCreateWalkDestroy(benchmark::State& state) {
    for (auto _ : state) {
        auto world = MakeWorld();
        std::vector<std::int64_t> ids;
        ids.reserve(kEntities);
        for (int i = 0; i < kEntities; ++i) {
            const std::int64_t e = world->CreateEntity();
            world->AddComponent(e, std::make_unique<BenchPosition>());
            world->AddComponent(e, std::make_unique<BenchVelocity>());
            ids.push_back(e);
        }
        auto& positions = world->GetComponents<BenchPosition>();
        auto& velocities = world->GetComponents<BenchVelocity>();
        for (int i = 0; i < positions.Count(); ++i) {
            positions[i]->x += velocities[i]->dx;
            positions[i]->y += velocities[i]->dy;
        }
        benchmark::DoNotOptimize(positions[0]->x);
        for (std::int64_t e : ids) world->DestroyEntity(e);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_EcsCreateWalkDestroy)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same work on dense vectors of owned components and one index map
// per class, with swap-removal.
template <class T>
struct PlainStore {
    std::unordered_map<std::int64_t, std::int32_t> index;
    std::vector<std::int64_t> entities;
    std::vector<std::unique_ptr<T>> components;
    void Add(std::int64_t e, std::unique_ptr<T> c) {
        index.emplace(e, static_cast<std::int32_t>(components.size()));
        components.push_back(std::move(c));
        entities.push_back(e);
    }
    void Remove(std::int64_t e) {
        const auto it = index.find(e);
        if (it == index.end()) return;
        const std::int32_t i = it->second;
        components[static_cast<std::size_t>(i)] = std::move(components.back());
        entities[static_cast<std::size_t>(i)] = entities.back();
        index[entities[static_cast<std::size_t>(i)]] = i;
        index.erase(e);
        components.pop_back();
        entities.pop_back();
    }
};

void BM_PlainCreateWalkDestroy(benchmark::State& state) {
    for (auto _ : state) {
        PlainStore<BenchPosition> positions;
        PlainStore<BenchVelocity> velocities;
        std::unordered_map<std::int64_t, std::vector<std::int16_t>> types;
        std::int64_t next = 0;
        std::vector<std::int64_t> ids;
        ids.reserve(kEntities);
        for (int i = 0; i < kEntities; ++i) {
            const std::int64_t e = ++next;
            auto& list = types[e];
            positions.Add(e, std::make_unique<BenchPosition>());
            list.push_back(0);
            velocities.Add(e, std::make_unique<BenchVelocity>());
            list.push_back(1);
            ids.push_back(e);
        }
        for (std::size_t i = 0; i < positions.components.size(); ++i) {
            positions.components[i]->x += velocities.components[i]->dx;
            positions.components[i]->y += velocities.components[i]->dy;
        }
        benchmark::DoNotOptimize(positions.components[0]->x);
        for (std::int64_t e : ids) {
            positions.Remove(e);
            velocities.Remove(e);
            types.erase(e);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_PlainCreateWalkDestroy)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kChurnEntities = 10'000;

void BM_EcsAddRemoveChurn(benchmark::State& state) {
    auto world = MakeWorld();
    std::vector<std::int64_t> ids;
    for (int i = 0; i < kChurnEntities; ++i) ids.push_back(world->CreateEntity());
    std::size_t at = 0;
    for (int i = 0; i < 2 * kChurnEntities; ++i) {  // let the storage reach its size
        world->TryAddComponent<BenchVelocity>(ids[at]);
        world->RemoveComponent<BenchVelocity>(ids[(at * 7) % ids.size()]);
        at = (at + 1) % ids.size();
    }
    const long before = gAllocations.load();
    for (auto _ : state) {
        world->TryAddComponent<BenchVelocity>(ids[at]);
        world->RemoveComponent<BenchVelocity>(ids[(at * 7) % ids.size()]);
        at = (at + 1) % ids.size();
    }
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EcsAddRemoveChurn);

void BM_PlainAddRemoveChurn(benchmark::State& state) {
    PlainStore<BenchVelocity> velocities;
    std::unordered_map<std::int64_t, std::vector<std::int16_t>> types;
    std::vector<std::int64_t> ids;
    for (int i = 1; i <= kChurnEntities; ++i) {
        ids.push_back(i);
        types[i].reserve(16);
    }
    std::size_t at = 0;
    auto step = [&] {
        const std::int64_t add = ids[at];
        if (!velocities.index.contains(add)) {
            velocities.Add(add, std::make_unique<BenchVelocity>());
            types[add].push_back(1);
        }
        const std::int64_t remove = ids[(at * 7) % ids.size()];
        velocities.Remove(remove);
        auto& list = types[remove];
        if (auto it = std::find(list.begin(), list.end(), 1); it != list.end()) list.erase(it);
        at = (at + 1) % ids.size();
    };
    for (int i = 0; i < 2 * kChurnEntities; ++i) step();
    const long before = gAllocations.load();
    for (auto _ : state) step();
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PlainAddRemoveChurn);

}  // namespace

BENCHMARK_MAIN();
