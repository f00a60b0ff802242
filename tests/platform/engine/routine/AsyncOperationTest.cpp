/*
 * Checks that callbacks, task awaiters and waiting routines each learn once that an operation has
 * ended. The tests end a ManualOperation by hand, so the effects of Complete can be inspected
 * before another frame runs. Callbacks and task awaiters run inside Complete in the order they
 * registered, while a waiting routine resumes in the following frame. A failure arrives as text in
 * Error(), not as an exception.
 */
#include "platform/engine/EngineFixture.h"

#include "platform/engine/routine/AsyncOperation.h"
#include "platform/engine/routine/Routine.h"

#include "framework/base/Completion.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace EngineTest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Ended by the test instead of by the frames.
class ManualOperation final : public Engine::AsyncOperation {
public:
    using AsyncOperation::Complete;
    using AsyncOperation::SetProgress;
};

// Holds references across the suspension, so the operation and the vector must outlive the task.
// It reads Error() after resuming because the await itself does not throw on failure.
Framework::Task<> AwaitEnd(const ManualOperation& operation, std::vector<std::string>* out) {
    co_await operation.Task();
    out->push_back("task resumed: " + (operation.Error().empty() ? std::string("ok") : operation.Error()));
}

class AsyncOperationTest : public EngineFixture {
protected:
    void Watch(ManualOperation& operation, const std::string& label) {
        operation.AddCompleted([this, label](Engine::AsyncOperation& done) {
            events.push_back(label + " at " + std::to_string(done.Progress()));
        });
    }

    std::vector<std::string> events;
};

TEST_F(AsyncOperationTest, EveryObserverLearnsOfTheEndOnce) {
    ManualOperation operation;
    Watch(operation, "first");
    // Sits between the other observers to show that a throwing callback is logged and does not
    // keep later ones from running.
    operation.AddCompleted([](Engine::AsyncOperation&) { throw std::runtime_error("callback failed"); });
    auto task = AwaitEnd(operation, &events);
    Watch(operation, "last");
    Probe& waiter = NewProbe("Waiter");
    // The lambda stays in a named variable because the suspended coroutine reaches its captures
    // through the closure object.
    auto wait = [&]() -> Engine::Routine {
        co_await operation;
        events.push_back("routine resumed");
    };
    waiter.StartRoutine(wait());

    operation.SetProgress(0.5f);
    Frames(2);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(operation.MoveNext());
    EXPECT_FALSE(operation.IsDone());
    EXPECT_EQ(operation.Progress(), 0.5f);

    operation.Complete();
    // The first end wins: this call neither sets the error nor notifies anyone again.
    operation.Complete("too late");
    EXPECT_THAT(events, ElementsAre("first at 1.000000", "task resumed: ok", "last at 1.000000"));
    EXPECT_TRUE(task.IsDone());
    EXPECT_TRUE(operation.Task().IsDone());
    EXPECT_FALSE(operation.MoveNext());
    EXPECT_EQ(operation.Error(), "");
    ASSERT_EQ(console.size(), 1u);
    EXPECT_THAT(console[0].condition, HasSubstr("callback failed"));
    EXPECT_EQ(console[0].type, Engine::LogType::Exception);
    Frames(1);
    EXPECT_EQ(events.back(), "routine resumed");
}

TEST_F(AsyncOperationTest, AFailedOperationEndsItsAwaitersWithoutRaising) {
    ManualOperation operation;
    auto task = AwaitEnd(operation, &events);
    operation.Complete("Scene \"Missing\" was not found.");
    EXPECT_THAT(events, ElementsAre("task resumed: Scene \"Missing\" was not found."));
    EXPECT_FALSE(task.GetCompletion().HasError());
    EXPECT_EQ(operation.Progress(), 1);

    Watch(operation, "added when done");
    EXPECT_EQ(events.back(), "added when done at 1.000000") << "runs at once";
    EXPECT_TRUE(console.empty());
}

}  // namespace
}  // namespace EngineTest
