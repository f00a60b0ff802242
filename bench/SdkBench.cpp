// The SDK reply receiver's queue beside the plain form it stands in for, a
// mutex over a deque of std::function: the drain of an empty queue, which
// runs every frame, and enqueues from several threads at once (the SDK's
// threads calling listener proxies) with one of them draining now and then.

#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"
#include "sdk/SdkTypes.h"
#include "sdk/reply/NativeCallBack.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <mutex>

namespace {

using EngineSdkConverter::SDK::NativeCallBack;

// In the contended runs thread 0 drains after every this many of its own
// enqueues, which keeps the queue short, as frames do.
constexpr int kDrainEvery = 16;

NativeCallBack& Receiver() {
    static NativeCallBack& receiver = [] () -> NativeCallBack& {
        Engine::Console::SetEcho(false);
        Engine::Reset();
        EngineSdkConverter::SDK::RegisterSdkTypes();
        return Engine::SceneObject::Create("NativeCallBack").AddComponent<NativeCallBack>();
    }();
    return receiver;
}

// The reference: one lock over a deque, drained by swapping it out.
class MutexDeque {
public:
    void Enqueue(std::function<void()> action) {
        std::lock_guard lock(mMutex);
        mActions.push_back(std::move(action));
    }
    void Drain() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mMutex);
            if (mActions.empty()) return;
            batch.swap(mActions);
        }
        for (auto& action : batch) action();
    }
    bool Empty() {
        std::lock_guard lock(mMutex);
        return mActions.empty();
    }

private:
    std::mutex mMutex;
    std::deque<std::function<void()>> mActions;
};

MutexDeque& Reference() {
    static MutexDeque queue;
    return queue;
}

void BM_ReceiverDrainEmpty(benchmark::State& state) {
    NativeCallBack& receiver = Receiver();
    for (auto _ : state) receiver.Update();
}
BENCHMARK(BM_ReceiverDrainEmpty);

void BM_MutexDequeEmptyTest(benchmark::State& state) {
    MutexDeque& queue = Reference();
    for (auto _ : state) benchmark::DoNotOptimize(queue.Empty());
}
BENCHMARK(BM_MutexDequeEmptyTest);

void BM_ReceiverEnqueueContended(benchmark::State& state) {
    NativeCallBack& receiver = Receiver();
    int count = 0;
    for (auto _ : state) {
        NativeCallBack::Enqueue([&count] { benchmark::DoNotOptimize(count); });
        if (state.thread_index() == 0 && ++count % kDrainEvery == 0) receiver.Update();
    }
    if (state.thread_index() == 0) receiver.Update();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceiverEnqueueContended)->ThreadRange(1, 4)->UseRealTime();

void BM_MutexDequeEnqueueContended(benchmark::State& state) {
    MutexDeque& queue = Reference();
    int count = 0;
    for (auto _ : state) {
        queue.Enqueue([&count] { benchmark::DoNotOptimize(count); });
        if (state.thread_index() == 0 && ++count % kDrainEvery == 0) queue.Drain();
    }
    if (state.thread_index() == 0) queue.Drain();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutexDequeEnqueueContended)->ThreadRange(1, 4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
