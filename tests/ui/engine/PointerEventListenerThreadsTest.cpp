/*
 * Stresses one listener's click slot from several threads at once. Worker threads add callbacks
 * and take half of them away again while the main thread keeps raising the event; once they are
 * joined, one more raise shows exactly which callbacks are left.
 */
#include "ui/engine/input/PointerEventListener.h"

#include "platform/ui/UILayerFixture.h"
#include "ui/engine/UIEngineTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace EngineFramework {
namespace {

// Threads subscribe to and unsubscribe from one slot while the main thread
// raises it: no subscription is lost and every one left is called.
class PointerEventListenerThreads : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
    }
};

TEST_F(PointerEventListenerThreads, ConcurrentSubscriptionsAreAllKept) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    PointerEventListener& listener = PointerEventListener::Get(Engine::SceneObject::Create("element"));
    // One counter per subscription, so a lost or doubled callback can be traced to its slot.
    std::array<std::atomic<int>, kThreads * kPerThread> calls{};
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop goes on changing it; the rest is shared by
        // reference and must outlive the join.
        threads.emplace_back([&, t] {
            std::vector<PointerEventListener::Callback::Token> tokens;
            for (int i = 0; i < kPerThread; ++i) {
                const int slot = t * kPerThread + i;
                tokens.push_back(listener.OnClick().Add(
                    [&calls, slot](Engine::SceneObject*, Engine::UI::PointerEventData&) { ++calls[slot]; }));
            }
            // Every other one leaves again.
            for (int i = 1; i < kPerThread; i += 2) listener.OnClick().Remove(tokens[static_cast<std::size_t>(i)]);
            // Counted down last, so the main thread keeps raising the event until each worker has
            // finished its removals.
            --running;
        });
    }
    Engine::UI::PointerEventData data;
    while (running.load() > 0) listener.OnPointerClick(data);
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(listener.OnClick().Count(), static_cast<std::size_t>(kThreads * kPerThread / 2));
    // How often a callback ran during the race depends on timing, so the counts start again from
    // zero.
    for (auto& count : calls) count = 0;
    listener.OnPointerClick(data);
    for (int slot = 0; slot < kThreads * kPerThread; ++slot) {
        // As kPerThread is even, a slot is odd exactly when its index within the thread is odd,
        // and those were removed.
        EXPECT_EQ(calls[static_cast<std::size_t>(slot)].load(), slot % 2 == 0 ? 1 : 0) << slot;
    }
}

}  // namespace
}  // namespace EngineFramework
