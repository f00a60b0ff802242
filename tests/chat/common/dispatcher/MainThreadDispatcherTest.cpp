/*
 * Checks that queued actions run on the main thread, during the engine's frames, in the order in
 * which each thread queued them. The dispatcher lives on a scene object that Instance makes on
 * demand, so an action waits until a test turns a frame with Frames. The tests follow it through
 * its edge cases: an action that queues another, one that throws, a scene load, and the loss of
 * its object. The last test has four threads queue while the main thread turns frames and loads a
 * scene.
 */
#include "chat/common/dispatcher/MainThreadDispatcher.h"

#include "platform/engine/EngineFixture.h"
#include "platform/engine/scene/Scenes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Lumenbay::Chat::Common::Dispatcher {
namespace {

// The dispatcher is reached through a static Instance, so it is reset before and after each test
// to keep queued actions from passing into the next one.
class DispatcherFixture : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        MainThreadDispatcher::Reset();
        // Offers one loadable scene, "Other", with a single object in it. Other names get no
        // answer from this source.
        Engine::Scenes::AddSource([](std::string_view name) -> std::optional<std::string> {
            if (name != "Other") return std::nullopt;
            return std::string(R"({"objects": [{"name": "Thing"}]})");
        });
    }
    void TearDown() override {
        // Reset while the engine fixture is still up, as the dispatcher has an object in the
        // scene.
        MainThreadDispatcher::Reset();
        EngineFixture::TearDown();
    }
};

class MainThreadDispatcherTest : public DispatcherFixture {};

TEST_F(MainThreadDispatcherTest, RunsQueuedActionsAtTheNextFrameInOrder) {
    std::vector<int> ran;
    auto& dispatcher = MainThreadDispatcher::Instance();
    EXPECT_EQ(&MainThreadDispatcher::Instance(), &dispatcher);
    // The call to Instance is what made this object.
    ASSERT_NE(Engine::SceneObject::Find("MainThreadDispatcher"), nullptr);
    dispatcher.Enqueue([&] { ran.push_back(1); });
    dispatcher.Enqueue([&] {
        ran.push_back(2);
        // Queued during the pass: still this pass.
        MainThreadDispatcher::Instance().Enqueue([&] { ran.push_back(3); });
    });
    // Enqueue only stores the action, even when called on the main thread.
    EXPECT_TRUE(ran.empty());
    Frames();  // the component starts here and updates
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // A second frame shows that actions leave the queue once run: the count stays at three.
    Frames();
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(MainThreadDispatcherTest, AThrowingActionIsGoneAndTheRestWaitForTheNextPass) {
    std::vector<int> ran;
    auto& dispatcher = MainThreadDispatcher::Instance();
    dispatcher.Enqueue([&] { ran.push_back(1); });
    dispatcher.Enqueue([] { throw std::runtime_error("action failed"); });
    dispatcher.Enqueue([&] { ran.push_back(3); });
    // The first action runs, the second throws and ends the pass. The throwing action is already
    // off the queue by then, so the next frame goes on with the third and does not meet the error
    // again.
    Frames();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_FALSE(console.empty());  // reported by the engine
    Frames();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(MainThreadDispatcherTest, SurvivesSceneLoadsAndIsMadeAgainWhenDestroyed) {
    std::vector<int> ran;
    MainThreadDispatcher::Instance();
    // The load replaces the scene, and the action queued afterwards must still run, and only once.
    Engine::Scenes::LoadScene("Other");
    Frames();
    MainThreadDispatcher::Instance().Enqueue([&] { ran.push_back(1); });
    Frames();
    EXPECT_EQ(ran, (std::vector<int>{1}));

    Engine::Destroy(Engine::SceneObject::Find("MainThreadDispatcher"));
    // The object is looked for only after a frame has passed since Destroy.
    Frames();
    EXPECT_EQ(Engine::SceneObject::Find("MainThreadDispatcher"), nullptr);
    // Instance makes a new object when the old one is gone. The new dispatcher needs a frame of
    // its own before the action runs.
    MainThreadDispatcher::Instance().Enqueue([&] { ran.push_back(2); });
    EXPECT_NE(Engine::SceneObject::Find("MainThreadDispatcher"), nullptr);
    Frames();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

class MainThreadDispatcherThreads : public DispatcherFixture {};

TEST_F(MainThreadDispatcherThreads, ProducersOnFourThreadsReachTheMainThreadInTheirOrder) {
    constexpr int kProducers = 4;
    constexpr int kEach = 500;
    auto& dispatcher = MainThreadDispatcher::Instance();
    const auto mainThread = std::this_thread::get_id();

    // Written by the actions, on the main thread only.
    std::map<int, std::vector<int>> seen;
    // Counts actions that ran on a wrong thread. It is atomic because in that very case several
    // threads could write it.
    std::atomic<int> offMain{0};
    std::atomic<int> done{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                // The producer and the index are copied, since the action runs later, when the
                // loop has moved on. The rest are locals of the test, which outlives the queue's
                // use of them.
                dispatcher.Enqueue([&, p, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    seen[p].push_back(i);
                });
                // Spread over many frames, so some arrive after the load.
                if (i % 25 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ++done;
        });
    }
    bool loaded = false;
    std::size_t beforeLoad = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto total = [&] {
        std::size_t n = 0;
        for (const auto& [p, list] : seen) n += list.size();
        return n;
    };
    // Both conditions are needed: done says that the producers have queued everything, the total
    // says that all 4 * 500 = 2000 actions have run. The deadline ends the loop if actions get
    // lost.
    while ((done < kProducers || total() < std::size_t(kProducers * kEach)) &&
           std::chrono::steady_clock::now() < deadline) {
        // The scene is loaded once, after at least one action has run, so that the load falls in
        // the middle of the traffic. A count below 2000 at that point, checked later, proves that
        // actions ran after it too.
        if (!loaded && total() > 0) {
            Engine::Scenes::LoadScene("Other");
            loaded = true;
            beforeLoad = total();
        }
        Frames();
    }
    // The threads use locals of this test by reference and must end before it does. One more frame
    // then runs what may still be queued.
    for (auto& t : producers) t.join();
    Frames();

    ASSERT_TRUE(loaded);
    EXPECT_LT(beforeLoad, std::size_t(kProducers * kEach));
    EXPECT_EQ(offMain.load(), 0);
    // The order is checked for each producer alone, 0 to 499 without gap or repeat. How the four
    // interleave is left open.
    for (int p = 0; p < kProducers; ++p) {
        std::vector<int> expected(kEach);
        for (int i = 0; i < kEach; ++i) expected[i] = i;
        EXPECT_EQ(seen[p], expected) << "producer " << p;
    }
}

}  // namespace
}  // namespace Lumenbay::Chat::Common::Dispatcher
