/*
 * Checks how Log hands messages, exceptions and life-cycle calls to its registered sinks, and what
 * happens when a sink throws. The sink list is shared by the whole process, so the fixture calls
 * Log::Destroy before and after each test to keep sinks from leaking into the next one. Recording
 * sinks store what reaches them, and Messages turns their entries into "Level:text" strings for
 * comparison. A formatter that counts its calls shows when arguments are really formatted.
 */
#include "framework/log/Log.h"
#include "support/RecordingLogHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace LogTestNs {
struct Counted {};
}  // namespace LogTestNs

namespace Framework::Utility {
// This specialization must be declared before the first log call that formats a Counted, or the
// general template would be instantiated instead.
template <>
struct TextFormatter<LogTestNs::Counted> {
    // The count is static and carries over between tests, so SetUp sets it back to zero.
    static inline int calls = 0;
    static void Append(std::string& out, const LogTestNs::Counted&, std::string_view) {
        ++calls;
        out += "counted";
    }
};
}  // namespace Framework::Utility

namespace Framework {
namespace {

using Testing::RecordingLogHelper;
using ::testing::ElementsAre;

// A sink with a hook run on each message.
class HookSink : public RecordingLogHelper {
public:
    std::function<void(LogLevel)> onLog;
    void Log(LogLevel level, std::string_view message) override {
        // Recording comes before the hook, so a message whose hook throws still counts as
        // received.
        RecordingLogHelper::Log(level, message);
        if (onLog) onLog(level);
    }
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Destroy();
        Utility::TextFormatter<LogTestNs::Counted>::calls = 0;
    }
    void TearDown() override { Log::Destroy(); }

    static std::vector<std::string> Messages(const RecordingLogHelper& sink) {
        std::vector<std::string> out;
        for (const auto& e : sink.Entries()) out.push_back(std::string(EnumName(e.level)) + ":" + e.message);
        return out;
    }
};

TEST_F(LogTest, WithoutSinksNothingIsFormatted) {
    Log::Info("{0}", LogTestNs::Counted{});
    Log::Fatal("{0}", LogTestNs::Counted{});
    EXPECT_EQ(Utility::TextFormatter<LogTestNs::Counted>::calls, 0);
}

TEST_F(LogTest, EachSinkGetsEveryLevelInRegistrationOrder) {
    auto first = std::make_shared<RecordingLogHelper>();
    auto second = std::make_shared<RecordingLogHelper>();
    Log::AddLogHelper(first);
    Log::AddLogHelper(second);

    // Without arguments the text is passed on as it is, and "{0}" stays in it.
    Log::Debug("plain {0} stays");
    Log::Info("{0}", LogTestNs::Counted{});
    Log::Warning("{0}-{1}", 1, "two");
    Log::Error("{0}{1}{2}", 'a', 'b', 'c');
    Log::Fatal("{0} {1} {2} {3}", 1, 2.5, true, nullptr);
    // A pointer to a vector of std::any is unpacked: its elements become arguments 0 and 1, giving
    // "3/x", rather than the pointer being argument 0.
    const std::vector<std::any> args = {std::any(3), std::any(std::string("x"))};
    Log::Info("{0}/{1}", &args);

    // One message with a Counted argument reached two sinks and was formatted once for each, hence
    // 2.
    EXPECT_EQ(Utility::TextFormatter<LogTestNs::Counted>::calls, 2);
    // A null pointer formats as empty text, which leaves the space at the end of the Fatal
    // message.
    EXPECT_THAT(Messages(*first), ElementsAre("Debug:plain {0} stays", "Info:counted", "Warning:1-two", "Error:abc",
                                              "Fatal:1 2.5 True ", "Info:3/x"));
    EXPECT_EQ(Messages(*second), Messages(*first));
}

TEST_F(LogTest, ThrowingSinkEndsTheFanOut) {
    auto console = std::make_shared<HookSink>();
    console->onLog = [](LogLevel level) {
        if (level == LogLevel::Fatal) throw std::runtime_error("fatal reached the console");
    };
    auto later = std::make_shared<RecordingLogHelper>();
    Log::AddLogHelper(console);
    Log::AddLogHelper(later);

    EXPECT_THROW(Log::Fatal("down {0}", 1), std::runtime_error);
    EXPECT_EQ(console->Entries().size(), 1u);
    // This sink was registered after the one that threw, so the message never got to it.
    EXPECT_TRUE(later->Entries().empty());
}

// The fan-out sees sinks appended while it runs, so the new sink gets the message during which it
// was added.
TEST_F(LogTest, SinkAddedDuringAMessageReceivesThatMessage) {
    auto added = std::make_shared<RecordingLogHelper>();
    auto adder = std::make_shared<HookSink>();
    adder->onLog = [&](LogLevel) {
        if (added->Entries().empty() && !std::exchange(adder->onLog, nullptr)) return;
        Log::AddLogHelper(added);
    };
    Log::AddLogHelper(adder);
    Log::Info("hello");
    EXPECT_THAT(Messages(*added), ElementsAre("Info:hello"));
}

TEST_F(LogTest, ExceptionInitDoneAndDestroyReachEverySink) {
    auto first = std::make_shared<RecordingLogHelper>();
    auto second = std::make_shared<RecordingLogHelper>();
    Log::AddLogHelper(first);
    Log::AddLogHelper(second);

    Log::Exception(std::runtime_error("boom"));
    Log::InitDone();
    Log::Destroy();
    // The first call emptied the list, so this one reaches no sink and the Destroy counts stay at
    // 1.
    Log::Destroy();
    Log::Info("after");

    // The test's own shared pointers keep the sinks alive for these checks after the list has let
    // go of them.
    for (const auto& sink : {first, second}) {
        EXPECT_THAT(sink->Exceptions(), ElementsAre("boom"));
        EXPECT_EQ(sink->InitDoneCalls(), 1);
        EXPECT_EQ(sink->DestroyCalls(), 1);
        EXPECT_TRUE(sink->Entries().empty());
    }
}

// A sink whose Destroy fails, as a file sink does on an unwritable folder.
class FailingDestroySink : public RecordingLogHelper {
public:
    void Destroy() override {
        // The call is counted before the throw, so DestroyCalls also covers failing calls.
        RecordingLogHelper::Destroy();
        throw std::runtime_error("cannot save");
    }
};

TEST_F(LogTest, AFailingDestroyStillDestroysEverySinkAndEmptiesTheList) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        auto failing = std::make_shared<FailingDestroySink>();
        auto alsoFailing = std::make_shared<FailingDestroySink>();
        auto other = std::make_shared<RecordingLogHelper>();
        Log::AddLogHelper(failing);
        Log::AddLogHelper(alsoFailing);
        Log::AddLogHelper(other);
        Log::Info("message");
        EXPECT_EQ(other->Entries().size(), 1u);
        // Two sinks throw but one exception comes out, and only after the third sink has been
        // destroyed too.
        try {
            Log::Destroy();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "cannot save");
        }
        EXPECT_EQ(failing->DestroyCalls(), 1);
        EXPECT_EQ(alsoFailing->DestroyCalls(), 1);
        EXPECT_EQ(other->DestroyCalls(), 1);
        // The list must be empty by now: this message may not reach the old sinks, and a failing
        // sink still listed would throw again in TearDown.
        Log::Info("after");
        EXPECT_EQ(other->Entries().size(), 1u);
    }
}

}  // namespace
}  // namespace Framework
