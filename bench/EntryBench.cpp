// One frame of the entry component pumping a registry of 30 managers (the
// engine's whole frame around it), beside the registry's four ticks called
// directly with the same managers.

#include "engine/EngineFrameworkTypes.h"
#include "engine/components/EngineFrameworkComponent.h"
#include "engine/server/BuiltInServerConfig.h"
#include "framework/base/Clock.h"
#include "framework/module/FrameworkManager.h"
#include "framework/module/FrameworkModule.h"
#include "framework/module/IEndOfFrameUpdateModule.h"
#include "framework/module/ILateUpdateModule.h"
#include "framework/module/IUpdateModule.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "sdk/SdkTypes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace {

using Framework::FrameworkManager;

// Times one engine frame in two ways over managers that do nothing but count their ticks. A Client
// builds the world for both: it registers the types, adds a scene source, loads the scene and runs
// a frame, and the scene's ManagersComponent creates the managers in OnInit. One benchmark then
// runs whole engine frames, the other calls the ticks of FrameworkManager itself. Both read the
// shared gTicks, which is zeroed only after the Client is built so that the setup frame is not
// counted.
constexpr int kManagers = 30;
int gTicks = 0;

// Registration and creation go by type, so the parameter N is there to make each manager a type of
// its own. The class has no fixed tick, so a manager adds at most three to gTicks in a round of
// the four ticks.
template <int N>
class BenchManager final : public Framework::FrameworkModule,
                           public Framework::IUpdateModule,
                           public Framework::ILateUpdateModule,
                           public Framework::IEndOfFrameUpdateModule {
public:
    int Priority() const override { return 0; }
    void Init() override {}
    void InitDone() override {}
    void Shutdown() override {}
    void Update(float, float, int) override { ++gTicks; }
    void LateUpdate(float, float) override { ++gTicks; }
    void EndOfFrameUpdate(float, float) override { ++gTicks; }
};

// The comma folds run left to right, so all types are registered, as Bench.Manager0 to
// Bench.Manager29, before the first manager is created.
template <int... N>
void CreateManagers(std::integer_sequence<int, N...>) {
    (Framework::RegisterType<BenchManager<N>, Framework::FrameworkModule>("Bench.Manager" + std::to_string(N)), ...);
    (FrameworkManager::CreateManager(Framework::TypeOf<BenchManager<N>>()), ...);
}

class ManagersComponent final : public EngineFramework::EngineFrameworkComponent {
public:
    void OnInit() override { CreateManagers(std::make_integer_sequence<int, kManagers>()); }
};

// The reference to id 3 ties the entry to the component declared beside it, and that component's
// type text must equal the name registered in Client.
constexpr const char* kStart = R"({"objects": [{"id": 1, "name": "GameEntry", "components": [
  {"id": 2, "type": "EngineFramework.GameEntry", "fields": {"mComponents": [{"ref": 3}], "mLogHelperType": 0}},
  {"id": 3, "type": "Bench.ManagersComponent"}]}]})";

class Client {
public:
    Client() {
        Framework::Clock::SetCurrent(&mClock);
        EngineFramework::RegisterEngineFrameworkTypes();
        EngineSdkConverter::SDK::RegisterSdkTypes();
        // Each run of a benchmark function builds a new Client, so the static keeps this
        // registration to one per process.
        static const bool registered = [] {
            Framework::RegisterType<ManagersComponent, EngineFramework::EngineFrameworkComponent>(
                "Bench.ManagersComponent");
            return true;
        }();
        (void)registered;
        Java::JavaBridge::SetCurrent(&mJava);
        EngineFramework::BuiltInServerConfig::Install({"http://127.0.0.1:1/manifest", "http://127.0.0.1:1/sdk",
                                                       "http://127.0.0.1:2/sdk", "http://127.0.0.1:1/web", {}});
        Engine::Reset();
        Engine::Time::SetFixedDeltaTime(1.0f / 30.0f);
        // The source ignores the name it is asked for and answers with kStart for any scene.
        Engine::Scenes::AddSource([](std::string_view) -> std::optional<std::string> { return kStart; });
        Engine::Scenes::LoadScene("Start");
        Frame();
    }
    // The engine is reset while the clock and bridge are still set, and both pointers are cleared
    // before the members they point at are destroyed.
    ~Client() {
        Engine::Reset();
        Java::JavaBridge::SetCurrent(nullptr);
        Framework::Clock::SetCurrent(nullptr);
    }
    void Frame() {
        // 33,334 microseconds is just over the fixed step of 1/30 s (33,333.3), so a frame's
        // advance never falls short of a step.
        mClock.Advance(std::chrono::microseconds(33'334));
        Engine::RunFrame();
    }

private:
    Framework::ManualClock mClock;
    Java::FakeJavaBridge mJava;
};

void BM_EntryFramePump(benchmark::State& state) {
    Client client;
    gTicks = 0;
    for (auto _ : state) client.Frame();
    // The total is divided by the iterations: 30 managers with three counted ticks each give 90
    // when every phase runs once a frame.
    state.counters["manager_ticks_per_frame"] =
        benchmark::Counter(static_cast<double>(gTicks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EntryFramePump)->Unit(benchmark::kMicrosecond);

void BM_FrameworkTicksDirect(benchmark::State& state) {
    Client client;
    gTicks = 0;
    for (auto _ : state) {
        FrameworkManager::Update(1.0f / 30.0f, 1.0f / 30.0f, 1);
        FrameworkManager::LateUpdate(1.0f / 30.0f, 1.0f / 30.0f);
        // No BenchManager takes part in this tick, so it adds the registry's own cost and nothing
        // to the counter.
        FrameworkManager::FixedUpdate(1.0f / 30.0f, 1.0f / 30.0f);
        FrameworkManager::EndOfFrameUpdate(1.0f / 30.0f, 1.0f / 30.0f);
    }
    state.counters["manager_ticks_per_frame"] =
        benchmark::Counter(static_cast<double>(gTicks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameworkTicksDirect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
