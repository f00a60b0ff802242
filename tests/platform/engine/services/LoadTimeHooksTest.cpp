/*
 * Checks the registry of start-up hooks, which are grouped by stage and run when their stage is
 * reached. The tests register hooks that note their name in a list, run one or more stages and
 * compare the list with the expected order. Running a stage first catches up on the earlier ones,
 * and a stage that has run is closed for good until a reset.
 */
#include "platform/engine/services/app/LoadTimeHooks.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/services/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Engine {
namespace {

class LoadTimeHooksTest : public ::testing::Test {
protected:
    // Hooks and the record of finished stages are static, so each test starts and ends with a
    // reset. A hook left behind would also point to a destroyed fixture, since it captures this.
    void SetUp() override { LoadTimeHooks::Reset(); }
    void TearDown() override { LoadTimeHooks::Reset(); }

    // The name is captured by value because the hook runs long after this call has returned.
    void Add(LoadStage stage, std::string name) {
        LoadTimeHooks::Register(stage, [this, name] { mRan.push_back(name); });
    }
    std::vector<std::string> mRan;
};

TEST_F(LoadTimeHooksTest, RunsEveryEarlierStageFirstAndEachStageInRegistrationOrder) {
    Add(LoadStage::BeforeSceneLoad, "apk reader");
    Add(LoadStage::BeforeSplashScreen, "thread helper");
    Add(LoadStage::SubsystemRegistration, "app context");
    Add(LoadStage::BeforeSplashScreen, "second splash hook");

    // Only the last stage is asked for, yet the hooks of the two earlier stages run before it,
    // although the "apk reader" was registered first.
    LoadTimeHooks::Run(LoadStage::BeforeSceneLoad);

    EXPECT_EQ(mRan, (std::vector<std::string>{"app context", "thread helper", "second splash hook", "apk reader"}));
}

TEST_F(LoadTimeHooksTest, EachStageRunsOncePerProcess) {
    Add(LoadStage::SubsystemRegistration, "a");
    Add(LoadStage::BeforeSplashScreen, "b");

    LoadTimeHooks::Run(LoadStage::SubsystemRegistration);
    EXPECT_TRUE(LoadTimeHooks::HasRun(LoadStage::SubsystemRegistration));
    EXPECT_FALSE(LoadTimeHooks::HasRun(LoadStage::BeforeSplashScreen));

    // The repeated calls must do nothing: "a" and "b" each appear once in the list.
    LoadTimeHooks::Run(LoadStage::SubsystemRegistration);
    LoadTimeHooks::Run(LoadStage::BeforeSplashScreen);
    LoadTimeHooks::Run(LoadStage::BeforeSplashScreen);

    EXPECT_EQ(mRan, (std::vector<std::string>{"a", "b"}));
}

TEST_F(LoadTimeHooksTest, AHookForAStageThatRanIsRefused) {
    LoadTimeHooks::Run(LoadStage::BeforeSplashScreen);

    // This stage was never run by name; it closed because running BeforeSplashScreen ran the
    // earlier stage too.
    EXPECT_THROW(Add(LoadStage::SubsystemRegistration, "late"), Framework::InvalidOperationException);
    EXPECT_THROW(Add(LoadStage::BeforeSplashScreen, "late"), Framework::InvalidOperationException);
    EXPECT_NO_THROW(Add(LoadStage::BeforeSceneLoad, "in time"));
    // An empty function is refused at registration, even for a stage that is still open.
    EXPECT_THROW(LoadTimeHooks::Register(LoadStage::BeforeSceneLoad, {}), Framework::ArgumentNullException);

    LoadTimeHooks::Run(LoadStage::BeforeSceneLoad);
    EXPECT_EQ(mRan, (std::vector<std::string>{"in time"}));
}

TEST_F(LoadTimeHooksTest, AFailingHookDoesNotStopTheNextOnes) {
    Add(LoadStage::SubsystemRegistration, "before");
    // The exception is caught per hook: "after" in the same stage and the hook of the next stage
    // still run.
    LoadTimeHooks::Register(LoadStage::SubsystemRegistration, [] { throw Framework::FrameworkException("no bridge"); });
    Add(LoadStage::SubsystemRegistration, "after");
    Add(LoadStage::BeforeSplashScreen, "next stage");

    std::vector<std::string> reported;
    Console::SetEcho(false);
    auto listening = Console::LogMessageReceived().Subscribe([&](std::string_view condition, std::string_view, LogType type) {
        if (type == LogType::Exception) reported.emplace_back(condition);
    });
    LoadTimeHooks::Run(LoadStage::BeforeSplashScreen);
    Console::SetEcho(true);

    EXPECT_EQ(mRan, (std::vector<std::string>{"before", "after", "next stage"}));
    // The reported text is the exception's type name, a colon and its message.
    EXPECT_EQ(reported, std::vector<std::string>{"Framework.FrameworkException: no bridge"});
}

}  // namespace
}  // namespace Engine
