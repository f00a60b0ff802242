/*
 * Checks the text FileLogHelper leaves in runtime_log.log, where the file sits and what a failed
 * write does. The tests log through a sink and read the file back, with the fixture's fixed clock
 * and time zone making the stamps predictable. Lines are read while the sink is still alive, so a
 * line has to be in the file when Log returns.
 */
#include "engine/log/FileLogHelper.h"

#include "engine/log/LogSinkFixture.h"
#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace EngineHostTest {
namespace {

using EngineFramework::FileLogHelper;
using Framework::LogLevel;

class FileLogHelperTest : public LocalTimeLogSinkFixture {
protected:
    std::filesystem::path LogFile() const { return folder / "persistent" / "runtime_log.log"; }
};

TEST_F(FileLogHelperTest, LinesAreAppendedAsTheyComeWithTheLocalTimeAndLevel) {
    // Text from before the sink existed has to survive, which shows the file is opened for
    // appending and not truncated.
    folder.Write("persistent/runtime_log.log", "kept\n");
    FileLogHelper sink;
    sink.Log(LogLevel::Info, "first {0}");
    sink.Log(LogLevel::Info, "second");
    const std::string local(kLocalTime);
    EXPECT_EQ(Testing::ReadText(LogFile()), "kept\n[" + local + "][Info]:first {0}\n[" + local + "][Info]:second\n");

    // 01:13:20 plus 61 seconds is 01:14:21, so both the minute and the second of the stamp must
    // change.
    clock.Advance(std::chrono::seconds(61));
    sink.Log(LogLevel::Debug, "d");
    sink.Log(LogLevel::Warning, "w");
    sink.Log(LogLevel::Error, "e");
    // Unlike the console sink, this one writes a fatal message as a plain line and does not raise.
    // The value 0 adds no line, and the extra newline at the end of the expected text comes after
    // Destroy.
    sink.Log(LogLevel::Fatal, "f");
    sink.Log(static_cast<LogLevel>(0), "unknown");
    sink.Destroy();
    EXPECT_TRUE(Testing::ReadText(LogFile()).ends_with(
        "[01:14:21][Debug]:d\n[01:14:21][Warning]:w\n[01:14:21][Error]:e\n[01:14:21][Fatal]:f\n\n"));
}

TEST_F(FileLogHelperTest, AnExceptionBecomesAFatalLineWithItsTypeMessageAndStack) {
    FileLogHelper sink;
    sink.LogException(Framework::FrameworkException("broken"));
    const std::string text = Testing::ReadText(LogFile());
    EXPECT_TRUE(text.starts_with(std::string("[") + kLocalTime + "][Fatal]:Framework.FrameworkException: broken\n"))
        << text;
    // The stack follows, one frame a line, naming this test.
    EXPECT_NE(text.find("FileLogHelperTest"), std::string::npos) << text;
}

TEST_F(FileLogHelperTest, TheFileSitsInThePersistentFolderOrUnderTheWorkingFolderInTheEditor) {
    EXPECT_EQ(FileLogHelper::GetLogFilePath(), (folder / "persistent").string() + "/runtime_log.log");
    Engine::ApplicationInfo editor = Engine::Application::Info();
    editor.isEditor = true;
    // The rest of the application info is carried over, so the editor flag alone moves the path.
    Engine::Application::Configure(editor);
    EXPECT_EQ(FileLogHelper::GetLogFilePath(), (std::filesystem::current_path() / "Logs/runtime_log.log").string());
}

TEST_F(FileLogHelperTest, AFileThatCannotBeWrittenReachesTheCaller) {
    std::filesystem::create_directories(LogFile());  // a folder where the file should be
    FileLogHelper sink;
    try {
        sink.Log(LogLevel::Info, "lost");
        FAIL() << "no exception";
    } catch (const Framework::FrameworkException& e) {
        EXPECT_NE(std::string(e.what()).find("runtime_log.log"), std::string::npos) << e.what();
    }
    // With the empty folder gone the same sink writes again. The file then holds just the new
    // line: the failed one is not kept for a retry.
    std::filesystem::remove(LogFile());
    sink.Log(LogLevel::Info, "next");
    EXPECT_EQ(Testing::ReadText(LogFile()), std::string("[") + kLocalTime + "][Info]:next\n");
}

}  // namespace
}  // namespace EngineHostTest
