/*
 * Calls the chat logger and compares what arrives on the engine console. The fixture subscribes to
 * the console's messages and gathers the text and type of each line, so a test acts first and then
 * compares the whole list. The debug switch outlives a single test, which is why teardown turns it
 * off again.
 */
#include "chat/common/log/LogUtil.h"

#include "chat/models/CError.h"
#include "chat/models/GroupSysTypeKeys.h"
#include "platform/engine/services/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lumenbay::Chat::Common::Log {
namespace {

class LogUtilTest : public ::testing::Test {
protected:
    struct Line {
        std::string text;
        Engine::LogType type;
        bool operator==(const Line&) const = default;
    };

    void SetUp() override {
        Engine::Console::SetEcho(false);
        mListening = Engine::Console::LogMessageReceived().Subscribe(
            [this](std::string_view condition, std::string_view, Engine::LogType type) {
                lines.push_back({std::string(condition), type});
            });
    }
    void TearDown() override {
        // The first test expects the Error level before it calls Init, so a test that turned debug
        // on must not leave it on.
        LogUtil::Init(false);
        Engine::Console::SetEcho(true);
    }

    static void AllFour() {
        LogUtil::Debug("d");
        LogUtil::Info("i");
        LogUtil::Warning("w");
        LogUtil::Error("e");
    }

    std::vector<Line> lines;

private:
    Framework::Subscription mListening;
};

TEST_F(LogUtilTest, LevelsFollowTheSwitch) {
    using Level = LogUtil::LogLevel;
    EXPECT_EQ(LogUtil::CurrentLogLevel(), Level::Error);
    AllFour();
    EXPECT_EQ(lines, (std::vector<Line>{{"[ERROR] e", Engine::LogType::Error}}));

    lines.clear();
    LogUtil::Init(true);
    EXPECT_EQ(LogUtil::CurrentLogLevel(), Level::Debug);
    AllFour();
    EXPECT_EQ(lines, (std::vector<Line>{{"[DEBUG] d", Engine::LogType::Log},
                                        {"[INFO] i", Engine::LogType::Log},
                                        {"[WARNING] w", Engine::LogType::Warning},
                                        {"[ERROR] e", Engine::LogType::Error}}));

    lines.clear();
    LogUtil::Init(false);
    AllFour();
    // Init(false) undoes Init(true): of the four calls the error alone gets through again.
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(LogUtilTest, ErrorOfAValueLogsItsTextForm) {
    LogUtil::Error(&Models::CError::NotLogin);
    // A null value is accepted: the line keeps its prefix and ends with an empty text.
    LogUtil::Error(static_cast<const Models::CError*>(nullptr));
    EXPECT_EQ(lines, (std::vector<Line>{{"[ERROR] Code:1012 Message:未登录或登录失败", Engine::LogType::Error},
                                        {"[ERROR] ", Engine::LogType::Error}}));
}

TEST_F(LogUtilTest, AnUnknownGroupKeyWarnsOnce) {
    // The expected line is a warning, which the default Error level would hold back.
    LogUtil::Init(true);
    EXPECT_EQ(Models::GroupSysTypeKeys::KeyToType("nope"), Models::GroupSysType::None);
    EXPECT_EQ(lines, (std::vector<Line>{{"[WARNING] 群组系统消息未匹配的类型：nope", Engine::LogType::Warning}}));
}

}  // namespace
}  // namespace Lumenbay::Chat::Common::Log
