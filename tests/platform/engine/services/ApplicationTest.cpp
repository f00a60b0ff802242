/*
 * Application-wide settings are checked: the folders and language derived from environment
 * variables, the installed information, the quit request and the frame rate. The state under test
 * is static, so it is reset after each test. Changes to the environment go through a helper that
 * restores the former values when the fixture is destroyed. The last test lets several threads
 * request a quit at once and expects them to agree on a single exit code.
 */
#include "platform/engine/services/app/Application.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    void Set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first change of a name saves its value. The language test sets the same names
        // in each round, and saving again would replace the original with a test value.
        if (!mSaved.contains(name)) {
            // The text is copied, because a later change of the environment may invalidate the
            // returned pointer. An unset variable is saved as nullopt, which differs from one set
            // to an empty text.
            const char* old = std::getenv(name.c_str());
            mSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Apply(name, value);
    }
    ~ScopedEnvironment() {
        // Runs in the destructor, so the values return even when an assertion ends the test early.
        for (const auto& [name, value] : mSaved) Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        // The final argument 1 lets the call replace an existing value.
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> mSaved;
};

class ApplicationTest : public ::testing::Test {
protected:
    void TearDown() override { Application::Reset(); }
    Testing::TempFolder mFolder;
    ScopedEnvironment mEnvironment;
};

TEST_F(ApplicationTest, FromEnvironmentPlacesTheWritableFoldersAfterTheXdgRules) {
    mEnvironment.Set("HOME", (mFolder / "home").string());
    mEnvironment.Set("XDG_DATA_HOME", (mFolder / "data").string());
    // With this variable unset, the cache folder falls back to .cache below HOME, while the data
    // folder follows the variable set above.
    mEnvironment.Set("XDG_CACHE_HOME", std::nullopt);

    const auto info = ApplicationInfo::FromEnvironment("com.example.game", "2.3.4");

    EXPECT_EQ(info.identifier, "com.example.game");
    EXPECT_EQ(info.version, "2.3.4");
    EXPECT_EQ(info.platform, RuntimePlatform::Linux);
    EXPECT_FALSE(info.isEditor);
    EXPECT_EQ(fs::path(info.persistentDataPath), mFolder / "data" / "com.example.game");
    EXPECT_EQ(fs::path(info.temporaryCachePath), mFolder / "home" / ".cache" / "com.example.game");
    // The data folder is the one that holds the running executable, which Linux exposes through
    // this link.
    EXPECT_EQ(fs::path(info.dataPath), fs::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(fs::path(info.streamingAssetsPath), fs::path(info.dataPath) / "StreamingAssets");

    // A relative XDG folder is invalid and ignored.
    mEnvironment.Set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(fs::path(ApplicationInfo::FromEnvironment("id").persistentDataPath),
              mFolder / "home" / ".local/share" / "id");
}

TEST_F(ApplicationTest, FromEnvironmentTakesTheLanguageFromTheLocaleVariablesInTheirOrder) {
    struct Case {
        // Listed from the highest priority to the lowest, matching LC_ALL, LC_MESSAGES and LANG.
        std::optional<std::string> all, messages, lang;
        SystemLanguage expected;
    };
    using L = SystemLanguage;
    // The first three rows add one stronger variable at a time, and each takes over from the
    // weaker ones. In the fourth, an empty LC_ALL counts as unset, so LANG decides, here without
    // an encoding suffix. With nothing set, the language is English.
    for (const Case& c : {
             Case{std::nullopt, std::nullopt, "fr_FR.UTF-8", L::French},
             Case{std::nullopt, "ja_JP.UTF-8", "fr_FR.UTF-8", L::Japanese},
             Case{"ko_KR.UTF-8", "ja_JP.UTF-8", "fr_FR.UTF-8", L::Korean},
             Case{"", std::nullopt, "ru_RU", L::Russian},
             Case{std::nullopt, std::nullopt, std::nullopt, L::English},
         }) {
        // Each round sets or clears all three, so neither the previous row nor the machine's own
        // locale affects the result.
        mEnvironment.Set("LC_ALL", c.all);
        mEnvironment.Set("LC_MESSAGES", c.messages);
        mEnvironment.Set("LANG", c.lang);
        EXPECT_EQ(ApplicationInfo::FromEnvironment().systemLanguage, c.expected)
            << c.all.value_or("-") << " " << c.messages.value_or("-") << " " << c.lang.value_or("-");
    }
}

TEST_F(ApplicationTest, ConfigureInstallsTheInfoAndMakesTheWritableFolders) {
    ApplicationInfo info;
    info.identifier = "com.example.game";
    info.version = "1.2";
    // Platform and editor flag differ from what FromEnvironment gives on Linux, so the getters can
    // return them only if the given info was installed.
    info.platform = RuntimePlatform::Android;
    info.isEditor = true;
    info.dataPath = (mFolder / "app").string();
    info.streamingAssetsPath = (mFolder / "app/assets").string();
    // The parent folder does not exist yet either, so the whole path has to be created.
    info.persistentDataPath = (mFolder / "files/persistent").string();
    info.temporaryCachePath = (mFolder / "cache/tmp").string();
    info.systemLanguage = SystemLanguage::ChineseTraditional;

    Application::Configure(info);

    EXPECT_EQ(Application::Identifier(), "com.example.game");
    EXPECT_EQ(Application::Version(), "1.2");
    EXPECT_EQ(Application::Platform(), RuntimePlatform::Android);
    EXPECT_TRUE(Application::IsEditor());
    EXPECT_EQ(Application::DataPath(), info.dataPath);
    EXPECT_EQ(Application::StreamingAssetsPath(), info.streamingAssetsPath);
    EXPECT_EQ(Application::PersistentDataPath(), info.persistentDataPath);
    EXPECT_EQ(Application::TemporaryCachePath(), info.temporaryCachePath);
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::ChineseTraditional);
    EXPECT_TRUE(fs::is_directory(info.persistentDataPath));
    EXPECT_TRUE(fs::is_directory(info.temporaryCachePath));
    EXPECT_FALSE(fs::exists(info.dataPath));  // read-only side: nothing is made
}

TEST_F(ApplicationTest, QuitIsRecordedOnceWithTheFirstExitCode) {
    EXPECT_FALSE(Application::QuitRequested());

    Application::Quit(3);
    // The later request is ignored, so the code stays 3.
    Application::Quit(5);

    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 3);

    Application::Reset();
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 0);
}

TEST_F(ApplicationTest, TargetFrameRateBelowOneLeavesItToThePlatform) {
    EXPECT_EQ(Application::TargetFrameRate(), -1);
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Application::TargetFrameRate(), 30);
    // Zero is not kept as a rate: values below one read back as -1, the same as when no rate was
    // set.
    Application::SetTargetFrameRate(0);
    EXPECT_EQ(Application::TargetFrameRate(), -1);
}

// Whichever thread comes first sets the code, so the test cannot name it. It checks that the code
// is in range and that no thread saw a different one.
TEST(ApplicationQuitThreads, ConcurrentQuitsAgreeOnOneExitCode) {
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes to an element of its own and no lock is
    // needed.
    std::vector<int> seen(kThreads, -1);
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([i, &seen] {
            // The codes run from 1 to 8. Zero is left free to mark a thread that did not see the
            // request after making it.
            Application::Quit(i + 1);
            seen[static_cast<std::size_t>(i)] = Application::QuitRequested() ? Application::ExitCode() : 0;
        });
    for (auto& t : threads) t.join();

    const int code = Application::ExitCode();
    EXPECT_GE(code, 1);
    EXPECT_LE(code, kThreads);
    for (int s : seen) EXPECT_EQ(s, code);
    // This test has no fixture to reset the shared state for it.
    Application::Reset();
}

}  // namespace
}  // namespace Engine
