// The event manager's publish and dispatch beside Boost.Signals2 with the
// same number of handlers, and one whole kernel frame: 1,000 live timers
// over the three groups of which a tenth fire, and 100 published events.

#include "framework/module/FrameworkManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/reference/ReferencePool.h"
#include "framework/timer/TimerManager.h"
#include "framework/event/EventManager.h"

#include <benchmark/benchmark.h>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

namespace {

using namespace Framework;
using namespace Framework::Event;

// Measures what it costs to bring an event to its handlers, queued or at once, beside a Boost
// signal, and then a frame that mixes timers with events. StartEvents empties the registry,
// creates the event manager and subscribes every Counter; NewPing supplies pooled events of value
// 1, so a Counter's hits equal its deliveries. Handlers are bound to the addresses of vector
// elements, so the vector must not grow after subscribing, and the registry is shut down before
// the counters go out of scope.
class Ping final : public IEventArgs {
public:
    static int EventId() { return EventIdOf<Ping>(); }
    int Id() const override { return EventId(); }
    void Clear() override { value = 0; }
    int value = 0;
};

struct Counter {
    long hits = 0;
    // The unchecked cast holds because this handler is subscribed under Ping's id alone, or
    // connected to a signal that is sent nothing but Pings.
    void OnPing(Object*, IEventArgs& e) { hits += static_cast<Ping&>(e).value; }
};

IEventManager* StartEvents(std::vector<Counter>& counters) {
    RegisterFrameworkTypes();
    FrameworkManager::Shutdown();
    IEventManager* events = FrameworkManager::CreateManager<IEventManager>();
    for (Counter& c : counters) events->Subscribe(Ping::EventId(), MakeDelegate<&Counter::OnPing>(&c));
    return events;
}

// The event is handed over with the publishing call: no caller here releases it or touches it
// afterwards.
Ping* NewPing() {
    Ping* e = ReferencePool::Acquire<Ping>();
    e->value = 1;
    return e;
}

// One queued event delivered by the next update.
void BM_EventManagerPublishUpdate(benchmark::State& state) {
    std::vector<Counter> counters(static_cast<std::size_t>(state.range(0)));
    IEventManager* events = StartEvents(counters);
    // The cast reaches the manager's own Update, so the loop times this one module and not the
    // registry's walk over its managers.
    auto* module = dynamic_cast<IUpdateModule*>(events);
    for (auto _ : state) {
        events->Publish(nullptr, NewPing());
        module->Update(0, 0, 0);
    }
    // Keeps the handlers' sum in use so that the work can't be dropped. front() needs at least one
    // counter, which the smallest argument, 1, provides.
    benchmark::DoNotOptimize(counters.front().hits);
    FrameworkManager::Shutdown();
}
BENCHMARK(BM_EventManagerPublishUpdate)->Arg(1)->Arg(10)->Arg(100);

// Delivered at once on the calling thread.
void BM_EventManagerPublishNow(benchmark::State& state) {
    std::vector<Counter> counters(static_cast<std::size_t>(state.range(0)));
    IEventManager* events = StartEvents(counters);
    for (auto _ : state) events->PublishNow(nullptr, NewPing());
    benchmark::DoNotOptimize(counters.front().hits);
    FrameworkManager::Shutdown();
}
BENCHMARK(BM_EventManagerPublishNow)->Arg(1)->Arg(10)->Arg(100);

void BM_Signals2Invoke(benchmark::State& state) {
    std::vector<Counter> counters(static_cast<std::size_t>(state.range(0)));
    boost::signals2::signal<void(Object*, IEventArgs&)> signal;
    for (Counter& c : counters) {
        // The lambda holds a reference into counters; signal is declared later and so is destroyed
        // first.
        signal.connect([&c](Object* sender, IEventArgs& e) { c.OnPing(sender, e); });
    }
    for (auto _ : state) {
        // The event lives on the stack, so this side pays nothing for a pool.
        Ping e;
        e.value = 1;
        signal(nullptr, e);
    }
    benchmark::DoNotOptimize(counters.front().hits);
}
BENCHMARK(BM_Signals2Invoke)->Arg(1)->Arg(10)->Arg(100);

// The kernel's work in one frame of 16 ms.
void BM_KernelFrame(benchmark::State& state) {
    constexpr int kTimers = 1000;
    constexpr int kPublishes = 100;
    constexpr float kFrame = 0.016f;
    std::vector<Counter> counters(1);
    IEventManager* events = StartEvents(counters);
    auto* timers = dynamic_cast<TimerManager*>(FrameworkManager::CreateManager<ITimerManager>());
    FrameworkManager::InitDone();
    long fired = 0;
    for (int i = 0; i < kTimers; ++i) {
        // Every timer fires every tenth frame, a tenth of them in each frame.
        const auto group = static_cast<TimerGroup>(i % 3);
        // With i % 10 = 3 the delay is 56 ms: the timer is due within the fourth frame (48 to 64
        // ms) and then every 160 ms, ten frames apart. The extra 8 ms put due times in the middle
        // of a frame, where rounding of the summed frame times can't easily move them to a
        // neighbour.
        const float delay = 16.0f * static_cast<float>(i % 10) + 8.0f;
        // The callback refers to the local fired, so the timers must be gone, by the Shutdown
        // below, before this function returns.
        timers->Create(group, false, delay, -1, 160.0f, [&fired] { ++fired; });
    }
    int frame = 0;
    for (auto _ : state) {
        // Publishing comes before Update so that the events are queued when this frame's tick
        // runs.
        for (int i = 0; i < kPublishes; ++i) events->Publish(nullptr, NewPing());
        ++frame;
        FrameworkManager::Update(kFrame, kFrame, frame);
        FrameworkManager::LateUpdate(kFrame, kFrame);
        FrameworkManager::EndOfFrameUpdate(kFrame, kFrame);
    }
    // frame equals the number of iterations here. Over ten frames each of the 1,000 timers fires
    // once, which gives 100 per frame.
    state.counters["timers_fired_per_frame"] = static_cast<double>(fired) / frame;
    state.counters["events_per_frame"] = static_cast<double>(counters.front().hits) / frame;
    FrameworkManager::Shutdown();
}
BENCHMARK(BM_KernelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
