/*
 * Checks the static preferences store from two sides. The first fixture works inside the test
 * process: it opens the store on a file in a temporary folder, changes values in memory and
 * reopens the file to see what a save put on disk. The second starts a helper program on a shared
 * file, so each read begins from what is on disk, and it kills one helper in the middle of a save.
 * The store is one shared state per process, so it has to be opened on a fresh file before a
 * test's first call.
 */
#include "platform/engine/services/storage/DevicePreferences.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/storage/PreferencesFile.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cmath>
#include <limits>
#include <optional>

namespace Engine {
namespace {

namespace fs = std::filesystem;

class DevicePreferencesTest : public ::testing::Test {
protected:
    // Opening a file that does not exist yet leaves the store without keys, which also drops what
    // an earlier test kept in memory.
    void SetUp() override { DevicePreferences::Open(mFile); }
    // The hook is set through a static call and would outlive the test; an empty function clears
    // it.
    void TearDown() override { DevicePreferences::SetBeforeReplaceHook({}); }

    // Declared before mFile, whose initializer needs the folder's path.
    Testing::TempFolder mFolder;
    fs::path mFile = mFolder / "prefs.json";
};

TEST_F(DevicePreferencesTest, AValueReadsBackOnlyAsTheKindItWasStoredAs) {
    DevicePreferences::SetInt("int", -7);
    DevicePreferences::SetFloat("float", 2.5f);
    DevicePreferences::SetString("text", "hello");

    struct Case {
        const char* key;
        std::int32_t asInt;
        float asFloat;
        std::string asText;
    };
    // The fallbacks 9, 9.0f and "none" differ from every stored value, so seeing one proves the
    // kind did not match. No conversion takes place: "int" holds -7, yet GetFloat gives 9.0f, not
    // -7.0f.
    for (const Case& c : {Case{"int", -7, 9.0f, "none"}, Case{"float", 9, 2.5f, "none"},
                          Case{"text", 9, 9.0f, "hello"}, Case{"missing", 9, 9.0f, "none"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(DevicePreferences::GetInt(c.key, 9), c.asInt);
        EXPECT_EQ(DevicePreferences::GetFloat(c.key, 9.0f), c.asFloat);
        EXPECT_EQ(DevicePreferences::GetString(c.key, "none"), c.asText);
    }
    EXPECT_EQ(DevicePreferences::GetInt("missing"), 0);
    EXPECT_EQ(DevicePreferences::GetString("missing"), "");

    // Storing another kind under a key replaces the value.
    DevicePreferences::SetString("int", "now text");
    // The key now holds text only, so the integer getter falls back instead of finding the old -7.
    EXPECT_EQ(DevicePreferences::GetInt("int", 9), 9);
    EXPECT_EQ(DevicePreferences::GetString("int"), "now text");
}

TEST_F(DevicePreferencesTest, KeysAreListedInTheOrderTheyWereFirstSet) {
    DevicePreferences::SetInt("b", 1);
    DevicePreferences::SetInt("a", 2);
    DevicePreferences::SetInt("c", 3);
    // A second set changes the value of "b" but leaves it in first place.
    DevicePreferences::SetInt("b", 4);
    EXPECT_EQ(DevicePreferences::Keys(), (std::vector<std::string>{"b", "a", "c"}));

    DevicePreferences::DeleteKey("a");
    // Deleting an unknown key does nothing and raises nothing.
    DevicePreferences::DeleteKey("never there");
    EXPECT_FALSE(DevicePreferences::HasKey("a"));
    EXPECT_TRUE(DevicePreferences::HasKey("b"));
    EXPECT_EQ(DevicePreferences::Keys(), (std::vector<std::string>{"b", "c"}));

    DevicePreferences::DeleteAll();
    EXPECT_TRUE(DevicePreferences::Keys().empty());
    EXPECT_FALSE(DevicePreferences::HasKey("b"));
}

TEST_F(DevicePreferencesTest, OnlySaveWritesTheFile) {
    DevicePreferences::SetInt("EngineFramework.AppContextUtility.FreshStartUp", 1);
    DevicePreferences::SetFloat("Game.Volume", 0.3f);
    // JSON has no number for NaN, so this value shows that the file keeps floats in a form that
    // can carry it.
    DevicePreferences::SetFloat("Game.Nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(fs::exists(mFile));

    DevicePreferences::Save();
    // Set after the save, so reopening the file must discard it.
    DevicePreferences::SetInt("unsaved", 1);
    DevicePreferences::Open(mFile);

    EXPECT_EQ(DevicePreferences::Keys(),
              (std::vector<std::string>{"EngineFramework.AppContextUtility.FreshStartUp", "Game.Volume", "Game.Nan"}));
    EXPECT_EQ(DevicePreferences::GetInt("EngineFramework.AppContextUtility.FreshStartUp"), 1);
    // Exact equality is meant: the decimal text in the file has to lead back to the very same
    // float.
    EXPECT_EQ(DevicePreferences::GetFloat("Game.Volume"), 0.3f);
    EXPECT_TRUE(std::isnan(DevicePreferences::GetFloat("Game.Nan")));
    EXPECT_FALSE(DevicePreferences::HasKey("unsaved"));
    EXPECT_EQ(DevicePreferences::FilePath(), mFile);
}

TEST_F(DevicePreferencesTest, ADamagedFileGivesNoPreferencesAndIsReplacedOnSave) {
    // The JSON breaks off inside a string. SetUp opened the store before this file existed, so
    // only the Open below reads it.
    mFolder.Write("prefs.json", R"({"version":1,"entries":[{"key":"half)");
    int warnings = 0;
    Console::SetEcho(false);
    auto listening = Console::LogMessageReceived().Subscribe([&](std::string_view, std::string_view, LogType type) {
        // The comparison adds 1 for a warning and 0 for any other type, so other messages do not
        // disturb the count.
        warnings += type == LogType::Warning;
    });
    DevicePreferences::Open(mFile);
    Console::SetEcho(true);
    EXPECT_TRUE(DevicePreferences::Keys().empty());
    EXPECT_EQ(warnings, 1);

    DevicePreferences::SetString("k", "v");
    DevicePreferences::Save();
    // Just "k" is in the file: nothing of the damaged text was carried over.
    EXPECT_EQ(PreferencesFile::Read(mFile).value().size(), 1u);
}

TEST_F(DevicePreferencesTest, RejectsTextThatIsNotUtf8) {
    // 0xC3 starts a two-byte UTF-8 sequence, but 0x28 is "(", not a continuation byte, which would
    // lie between 0x80 and 0xBF.
    const std::string bad = "\xC3\x28";
    EXPECT_THROW(DevicePreferences::SetString("k", bad), Framework::ArgumentException);
    EXPECT_THROW(DevicePreferences::SetString(bad, "v"), Framework::ArgumentException);
    EXPECT_THROW(DevicePreferences::SetInt(bad, 1), Framework::ArgumentException);
    // A refused call leaves no entry behind, not even under the valid key "k", where only the
    // value was bad.
    EXPECT_TRUE(DevicePreferences::Keys().empty());
}

TEST_F(DevicePreferencesTest, AFailedSaveRaisesAndKeepsThePreferencesInMemory) {
    // A plain file takes the name the parent folder would need, so the save cannot create its
    // folder, whatever rights the test runs with.
    mFolder.Write("blocked", "a file where the folder should be");
    DevicePreferences::Open(mFolder / "blocked/prefs.json");
    DevicePreferences::SetInt("k", 5);

    EXPECT_THROW(DevicePreferences::Save(), Framework::FrameworkException);
    EXPECT_EQ(DevicePreferences::GetInt("k"), 5);
}

using Child = Testing::ChildProcess;

class DevicePreferencesIntegration : public ::testing::Test {
protected:
    // Starts a reader and gives the line it printed, or none when it did not exit with 0. An
    // absent key (exit code 3) and a crashed reader therefore look the same to the caller.
    std::optional<std::string> ReadInOtherProcess(const std::string& key) {
        Child reader({kHelper, "read", mFile.string(), key});
        auto line = reader.ReadLine();
        const int status = reader.Wait();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        return line;
    }

    const std::string kHelper = CORVEL_DEVICE_PREFERENCES_HELPER;
    Testing::TempFolder mFolder;
    fs::path mFile = mFolder / "prefs.json";
};

TEST_F(DevicePreferencesIntegration, ASavedPreferenceReachesTheNextProcess) {
    {
        Child writer({kHelper, "write", mFile.string(), "DEVICE_ACCEPT_TERMS_PRIVACY_AND_LOGIN", "accepted"});
        EXPECT_EQ(writer.ReadLine(), "saved");
        const int status = writer.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(ReadInOtherProcess("DEVICE_ACCEPT_TERMS_PRIVACY_AND_LOGIN"), "accepted");
    // The helper exits with 3 for an absent key, which arrives here as no value.
    EXPECT_EQ(ReadInOtherProcess("never saved"), std::nullopt);
}

TEST_F(DevicePreferencesIntegration, KillingTheWriterBeforeTheRenameKeepsTheOldFileWhole) {
    {
        Child writer({kHelper, "write", mFile.string(), "k", "old"});
        ASSERT_EQ(writer.ReadLine(), "saved");
        writer.Wait();
    }
    // The raw bytes are kept, so even a rewrite with equal content but another layout would be
    // noticed.
    const std::string before = Testing::ReadText(mFile);

    Child writer({kHelper, "hold", mFile.string(), "k", "new"});
    // The helper prints this from the hook, when the new file is written but not yet renamed.
    // Waiting for the line makes the kill land exactly there.
    ASSERT_EQ(writer.ReadLine(), "paused");
    writer.Kill();
    const int status = writer.Wait();
    // Death by the signal shows that the helper neither finished the save nor gave up by itself
    // with exit code 4.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(Testing::ReadText(mFile), before);
    EXPECT_EQ(ReadInOtherProcess("k"), "old");

    // The next save still goes through.
    {
        // A killed process cannot clean up after itself, so a temporary file may still lie in the
        // folder; it must not block this save.
        Child again({kHelper, "write", mFile.string(), "k", "newer"});
        ASSERT_EQ(again.ReadLine(), "saved");
        again.Wait();
    }
    EXPECT_EQ(ReadInOtherProcess("k"), "newer");
}

}  // namespace
}  // namespace Engine
