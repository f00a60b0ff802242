// The instance tracker's frame step with 10,000 tracked copies: none, a few
// and half of them dying in the frame, and what the steady frame allocates.
// A dying copy's allocations are the fake helper's release log.
// The instantiation queue taking and working off 10,000 finished loads of
// one priority, beside the same inserts and removals on std::multimap.

#include "engine/asset/SceneObjectRef.h"
#include "engine/instantiate/InstantiateQueue.h"
#include "framework/base/Clock.h"
#include "framework/base/SharedObject.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/object/SceneObject.h"
#include "support/FakeAssetHelper.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// Counts every allocation; kept out of line so that the compiler does not
// pair an inlined free with the library's new.
[[gnu::noinline]] void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using EngineFramework::SceneObjectRef;

constexpr int kTracked = 10'000;

// A frame's worth of copies of one template, each with its own handle.
class Scene {
public:
    Scene() {
        Engine::RegisterEngineTypes();
        Engine::Reset();
        SceneObjectRef::CleanUp();
        Engine::SceneObject& hero = Engine::SceneObject::CreateTemplate("hero");
        mAssets.Add("main", "hero", Framework::SharedObject::Make(std::shared_ptr<Engine::SceneObject>(
                                        &hero, [](Engine::SceneObject*) {})));
        mAssets.onReleaseWithInstance = &SceneObjectRef::SetManualReleasedHandle;
        for (int i = 0; i < kTracked; ++i) mCopies.push_back(Track());
    }
    ~Scene() {
        SceneObjectRef::CleanUp();
        Engine::Reset();
    }

    // Lets the buffers grow, then shrink to the tracked count, before the
    // frames that are measured.
    void Settle() {
        SceneObjectRef::Tick();
        mClock.Advance(std::chrono::seconds(4));
        SceneObjectRef::Tick();
    }

    // Destroys `count` copies and puts new ones in their place.
    void Replace(int count) {
        for (int i = 0; i < count; ++i) {
            Engine::Destroy(mCopies[mNext]);
            mCopies[mNext] = Track();
            mNext = (mNext + 1) % mCopies.size();
        }
        mClock.Advance(std::chrono::milliseconds(16));
        Engine::RunFrame();
    }

private:
    Engine::SceneObject* Track() {
        Engine::SceneObject& copy = Engine::SceneObject::Create("copy");
        SceneObjectRef::Init(copy, mAssets.LoadAssetSync<Engine::SceneObject>("main", "hero"));
        return &copy;
    }

    Framework::ManualClock mClock;
    Framework::ScopedClock mInstalled{mClock};
    Framework::Testing::FakeAssetHelper mAssets;
    std::vector<Engine::SceneObject*> mCopies;
    std::size_t mNext = 0;
};

void BM_SceneObjectRefTick(benchmark::State& state) {
    const auto dying = static_cast<int>(state.range(0));
    Scene scene;
    scene.Settle();
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Replace(dying);
        state.ResumeTiming();
        const long before = gAllocations.load(std::memory_order_relaxed);
        SceneObjectRef::Tick();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocations_per_tick"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["tracked"] = static_cast<double>(SceneObjectRef::TrackedCount());
}
BENCHMARK(BM_SceneObjectRefTick)->Arg(0)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

constexpr int kQueued = 10'000;

// Loads without a request behind them: the queue's own work, with the
// step's checks and a clock reading per item.
std::vector<Framework::Asset::IAssetHandle<Engine::SceneObject>> FinishedLoads(Framework::Testing::FakeAssetHelper& assets) {
    std::vector<Framework::Asset::IAssetHandle<Engine::SceneObject>> loads;
    for (int i = 0; i < kQueued; ++i) loads.push_back(assets.LoadAssetAsync<Engine::SceneObject>("main", "hero", {}));
    return loads;
}

void BM_InstantiateQueueEnqueueAndDrain(benchmark::State& state) {
    Engine::RegisterEngineTypes();
    Engine::Reset();
    Framework::Testing::FakeAssetHelper assets;
    Engine::SceneObject& hero = Engine::SceneObject::CreateTemplate("hero");
    assets.Add("main", "hero", Framework::SharedObject::Make(std::shared_ptr<Engine::SceneObject>(
                                   &hero, [](Engine::SceneObject*) {})));
    const auto loads = FinishedLoads(assets);
    EngineFramework::InstantiateQueue queue;
    queue.Init();
    queue.SetMaxTimeSlice(std::numeric_limits<std::int64_t>::max());
    for (auto _ : state) {
        for (const auto& load : loads) queue.Enqueue(load);
        queue.Update();
        benchmark::DoNotOptimize(queue.Count());
    }
    queue.Destroy();
    for (const auto& load : loads) load->Release();
    state.SetItemsProcessed(state.iterations() * kQueued);
    Engine::Reset();
}
BENCHMARK(BM_InstantiateQueueEnqueueAndDrain)->Unit(benchmark::kMicrosecond);

// The outside reference: inserts of equal keys keep arrival order there too.
void BM_MultimapInsertAndDrain(benchmark::State& state) {
    std::vector<void*> loads(kQueued);
    for (int i = 0; i < kQueued; ++i) loads[i] = &loads[i];
    for (auto _ : state) {
        std::multimap<std::int32_t, void*> queue;
        for (void* load : loads) queue.emplace(0, load);
        while (!queue.empty()) {
            benchmark::DoNotOptimize(queue.begin()->second);
            queue.erase(queue.begin());
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueued);
}
BENCHMARK(BM_MultimapInsertAndDrain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
