/*
 * Messages sent to the console are observed through subscribed handlers, which is how the tests
 * check type, text and stack trace. The fixture turns off the echo to stderr and collects what its
 * handler receives; a test must keep the returned subscription for as long as it wants to listen.
 * Other tests cover handlers that log or throw themselves: neither may cause a loop, reach the
 * caller or cost other handlers a message.
 */
#include "platform/engine/services/Console.h"

#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
namespace {

struct Entry {
    std::string condition;
    std::string stackTrace;
    LogType type;
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { Console::SetEcho(false); }
    // The echo setting is shared by the process, so it is turned on again for whatever runs next.
    void TearDown() override { Console::SetEcho(true); }

    std::vector<Entry> entries;
    Framework::Subscription Listen() {
        return Console::LogMessageReceived().Subscribe(
            [this](std::string_view condition, std::string_view stackTrace, LogType type) {
                // The views are copied into strings, because the entries are read long after the
                // handler has returned.
                entries.push_back({std::string(condition), std::string(stackTrace), type});
            });
    }
};

TEST_F(ConsoleTest, EveryKindReachesSubscribersWithItsTypeAndStack) {
    auto subscription = Listen();
    Console::Log("hello");
    Console::LogWarning("careful");
    Console::LogError("broken");
    Console::LogException(Framework::FrameworkException("boom"));
    Console::LogException(std::runtime_error("foreign"));
    try {
        // An int is not derived from std::exception, so there is no text to take from it and the
        // message is a fixed one.
        throw 42;
    } catch (...) {
        Console::LogCurrentException();
    }

    ASSERT_EQ(entries.size(), 6u);
    const std::vector<std::pair<std::string, LogType>> expected{
        {"hello", LogType::Log},
        {"careful", LogType::Warning},
        {"broken", LogType::Error},
        {"Framework.FrameworkException: boom", LogType::Exception},
        {"std::runtime_error: foreign", LogType::Exception},
        {"Unknown exception", LogType::Exception}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].condition, expected[i].first);
        EXPECT_EQ(entries[i].type, expected[i].second);
    }
    // A plain message has no stack, while an error gets one. The framework's own exception comes
    // with a stack, but a foreign one such as std::runtime_error does not, so its trace stays
    // empty.
    EXPECT_TRUE(entries[0].stackTrace.empty());
    EXPECT_FALSE(entries[2].stackTrace.empty());
    EXPECT_FALSE(entries[3].stackTrace.empty());
    EXPECT_TRUE(entries[4].stackTrace.empty());
}

// Deep enough that the innermost 64 frames leave some out.
[[gnu::noinline]] void LogErrorAtDepth(int depth) {
    if (depth == 0) {
        Console::LogError("deep");
        return;
    }
    LogErrorAtDepth(depth - 1);
    asm volatile("");  // keeps the call from becoming a jump
}

// A trace has one line per frame, so counting line ends counts frames.
std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(ConsoleTest, TheFullStackSwitchIsPerTypeAndWidensWhatAMessageCarries) {
    auto subscription = Listen();
    // The depth of 100 exceeds the usual limit of 64 frames. The same call is repeated with the
    // switch on, so the two traces differ only through the setting.
    LogErrorAtDepth(100);
    Console::SetFullStackTrace(LogType::Error, true);
    Console::SetFullStackTrace(LogType::Warning, true);
    LogErrorAtDepth(100);
    Console::LogWarning("careful");
    Console::Log("plain");
    // The switches are static and would otherwise affect later tests.
    Console::SetFullStackTrace(LogType::Error, false);
    Console::SetFullStackTrace(LogType::Warning, false);

    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(Lines(entries[0].stackTrace), 64u);
    // The recursion alone gives 101 frames, from depth 100 down to 0, so a complete trace must
    // exceed 100 lines.
    EXPECT_GT(Lines(entries[1].stackTrace), 100u);
    EXPECT_FALSE(entries[2].stackTrace.empty());
    // The switch was never turned on for plain messages, which shows that it works per type.
    EXPECT_TRUE(entries[3].stackTrace.empty());
    EXPECT_FALSE(Console::FullStackTrace(LogType::Error));
}

TEST_F(ConsoleTest, UnsubscribedHandlersHearNothingAndHandlersCannotLoop) {
    {
        // The subscription ends with this block, so "two" is sent when nobody listens.
        auto subscription = Listen();
        Console::Log("one");
    }
    Console::Log("two");
    ASSERT_EQ(entries.size(), 1u);

    int calls = 0;
    auto looping = Console::LogMessageReceived().Subscribe([&](std::string_view, std::string_view, LogType) {
        ++calls;
        // Logging from inside a handler must not call the handlers again. Otherwise this one would
        // call itself without end; the count of 1 shows that it ran just for "three".
        Console::Log("from a handler");
    });
    Console::Log("three");
    EXPECT_EQ(calls, 1);

    auto failing = Console::LogMessageReceived().Subscribe(
        [](std::string_view, std::string_view, LogType) { throw std::runtime_error("handler failed"); });
    // The exception from the handler must not reach the code that merely wanted to log.
    EXPECT_NO_THROW(Console::Log("four"));
}

TEST_F(ConsoleTest, AFailingHandlerCostsTheHandlersAfterItNoMessageAndIsReportedAfterThem) {
    // Subscribed before the recording handler, so its failure comes while another handler is still
    // waiting for the message.
    auto failing = Console::LogMessageReceived().Subscribe(
        [](std::string_view, std::string_view, LogType) { throw std::runtime_error("sink down"); });
    auto subscription = Console::LogMessageReceived().Subscribe(
        [this](std::string_view condition, std::string_view stackTrace, LogType type) {
            entries.push_back({std::string(condition), std::string(stackTrace), type});
            // Written to stderr, where the failure report also goes, so the captured text shows
            // which came first.
            std::fputs("[later handler ran]\n", stderr);
        });
    // The failure report is looked for in the echoed output, so the echo has to be on here.
    Console::SetEcho(true);
    ::testing::internal::CaptureStderr();
    Console::Log("first");
    Console::LogException(std::runtime_error("second"));
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    Console::SetEcho(false);

    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].condition, "first");
    EXPECT_EQ(entries[1].condition, "std::runtime_error: second");
    const auto ran = echoed.find("[later handler ran]");
    const auto reported = echoed.find("[Error] log handler failed: sink down");
    // Both texts must have been found before their positions can be compared in a meaningful way.
    ASSERT_NE(ran, std::string::npos);
    ASSERT_NE(reported, std::string::npos);
    EXPECT_LT(ran, reported);
}

TEST_F(ConsoleTest, AHandlerThrowingANonStandardValueLeavesLaterMessagesHeard) {
    {
        // An int escapes handlers that catch only std::exception, so this needs a catch for
        // everything. Delivery must also work again afterwards, which the message "after" checks
        // with a new listener.
        auto failing = Console::LogMessageReceived().Subscribe(
            [](std::string_view, std::string_view, LogType) { throw 7; });
        EXPECT_NO_THROW(Console::Log("thrown at"));
    }
    auto subscription = Listen();
    Console::Log("after");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].condition, "after");
}

}  // namespace
}  // namespace Engine
