/*
 * Checks what ConsoleLogHelper does with a message of a given level: it goes to the engine console
 * under a matching LogType, is raised as an exception, or is ignored. Most tests call the sink
 * directly and compare against the console messages the fixture recorded. The fatal test through
 * Framework::Log depends on the order in which sinks are registered.
 */
#include "engine/log/ConsoleLogHelper.h"

#include "engine/log/LogSinkFixture.h"
#include "framework/base/Exceptions.h"
#include "support/RecordingLogHelper.h"

#include <gtest/gtest.h>

namespace EngineHostTest {
namespace {

using EngineFramework::ConsoleLogHelper;
using Framework::LogLevel;
using Engine::LogType;

class ConsoleLogHelperTest : public LogSinkFixture {};

TEST_F(ConsoleLogHelperTest, EachLevelReachesTheConsoleAtItsOwnLevel) {
    struct Case {
        LogLevel level;
        std::string condition;
        LogType type;
    };
    // The sink takes finished text, so {0} stays as it is. Debug shares LogType::Log with Info and
    // differs by its colour tag.
    const Case cases[] = {
        {LogLevel::Debug, "<color=#168405>a {0} b</color>", LogType::Log},
        {LogLevel::Info, "a {0} b", LogType::Log},
        {LogLevel::Warning, "a {0} b", LogType::Warning},
        {LogLevel::Error, "a {0} b", LogType::Error},
    };
    ConsoleLogHelper sink;
    for (const Case& c : cases) sink.Log(c.level, "a {0} b");

    const auto messages = Console();
    ASSERT_EQ(messages.size(), std::size(cases));
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].condition, cases[i].condition);
        EXPECT_EQ(messages[i].type, cases[i].type);
    }
}

TEST_F(ConsoleLogHelperTest, FatalRaisesWithTheMessageAndOtherValuesWriteNothing) {
    ConsoleLogHelper sink;
    try {
        sink.Log(LogLevel::Fatal, "the end");
        FAIL() << "no exception";
    } catch (const Framework::FrameworkException& e) {
        EXPECT_STREQ(e.what(), "the end");
    }
    // Neither value is a level the sink handles. The empty console afterwards also shows that
    // Fatal raised without writing a message first.
    sink.Log(static_cast<LogLevel>(0), "none");
    sink.Log(static_cast<LogLevel>(9), "none");
    EXPECT_TRUE(Console().empty());
}

TEST_F(ConsoleLogHelperTest, AFatalMessageThroughTheLogStopsAtTheConsoleSink) {
    auto console = std::make_shared<ConsoleLogHelper>();
    auto later = std::make_shared<Framework::Testing::RecordingLogHelper>();
    // The console sink must come first: its exception leaves Log::Fatal before the second sink
    // gets the message.
    Framework::Log::AddLogHelper(console);
    Framework::Log::AddLogHelper(later);
    EXPECT_THROW(Framework::Log::Fatal("stop {0}", 1), Framework::FrameworkException);
    EXPECT_TRUE(later->Entries().empty());
}

TEST_F(ConsoleLogHelperTest, AnExceptionIsWrittenAsOne) {
    ConsoleLogHelper sink;
    sink.LogException(Framework::InvalidOperationException("bad state"));
    const auto messages = Console();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, LogType::Exception);
    EXPECT_NE(messages[0].condition.find("bad state"), std::string::npos);
}

}  // namespace
}  // namespace EngineHostTest
