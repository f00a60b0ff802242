/*
 * Checks what the application context records at start-up, in three settings. A helper program run
 * twice on one folder shows what lasts between processes, a fake Java bridge drives InitOnLoad
 * through its failures and its success, and a real JVM supplies a version code through an actual
 * activity. The recorded values, the current Java bridge and the open preferences are static state
 * shared by the tests in this process, so the fixtures and loops set or clear them before relying
 * on them.
 */
#include "engine/context/AppContextUtility.h"

#include "engine/EngineHostFixture.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaPlayer.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/java/JvmEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#ifndef CORVEL_APP_CONTEXT_HELPER
#error "The build must name the application-context helper program"
#endif

namespace EngineHostTest {
namespace {

using EngineFramework::AppContextUtility;
using Framework::Testing::RunCommand;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The text in front of the reason in each version code warning; the tests match it exactly, so it
// has to follow the wording of the code under test.
constexpr const char* kWarning = "Can not read the Android version code: ";

nlohmann::json RunHelper(const std::filesystem::path& folder) {
    const auto result = RunCommand(std::string(CORVEL_APP_CONTEXT_HELPER) + " '" + folder.string() + "'");
    // The function returns a value, so a fatal assertion can't be used here. After a bad status
    // the parse still runs, and it throws if the output is not JSON.
    EXPECT_EQ(result.status, 0) << result.output;
    return nlohmann::json::parse(result.output);
}

// What Python's own uuid module makes of a GUID: its version, and whether its
// canonical text is the GUID itself.
std::string PythonReading(const std::string& guid) {
    // The GUID goes onto a shell command line without quotes, so only hex digits and hyphens are
    // let through. Other text comes back as a message, which then fails the caller's comparison
    // and shows what was received.
    if (!std::regex_match(guid, std::regex("[0-9a-fA-F-]{1,64}"))) return "not a GUID text: " + guid;
    const auto result = RunCommand(
        "/usr/bin/python3 -c 'import sys, uuid; u = uuid.UUID(sys.argv[1]); print(u.version, str(u) == sys.argv[1])' " +
        guid);
    return result.status == 0 ? result.output : "python3 failed: " + result.output;
}

TEST(AppContextUtilityIntegration, TwoProcessesOnOneDevice) {
    // Both runs share this folder, and with it the stored preferences, which makes the second run
    // a later start on the same device.
    const Testing::TempFolder device;
    const nlohmann::json first = RunHelper(device.Path());
    const nlohmann::json second = RunHelper(device.Path());

    // The first process finds no flag, reports 0 and stores 1; the second finds that 1 and reports
    // it. The stored flag is therefore 1 after both runs.
    EXPECT_EQ(first["freshStartUp"], 0);
    EXPECT_EQ(second["freshStartUp"], 1);
    EXPECT_EQ(first["storedFlag"], 1);
    EXPECT_EQ(second["storedFlag"], 1);

    const std::string guid = first["guid"];
    EXPECT_NE(second["guid"], guid);
    EXPECT_EQ(first["guidAfterReload"], guid) << "a scene load keeps the process's GUID";
    // Python prints the version and the comparison followed by a line end. True means the text
    // already has the canonical form: lower case, with hyphens in the standard places.
    EXPECT_EQ(PythonReading(guid), "4 True\n");
    EXPECT_EQ(PythonReading(second["guid"]), "4 True\n");

    EXPECT_EQ(first["identifier"], "com.corvel.helper");
    EXPECT_EQ(first["version"], "4.5.6");
    EXPECT_EQ(first["language"], "French");
    EXPECT_EQ(first["persistentDataPath"], (device.Path() / "persistent").string());
    EXPECT_EQ(first["streamingAssetsPath"], (device.Path() / "streaming").string());
    EXPECT_EQ(first["temporaryCachePath"], (device.Path() / "cache").string());
    EXPECT_EQ(first["versionCode"], 0) << "no Java bridge in the helper";

    // No thread counts as the main one until a hook has recorded it, so even the thread running
    // main() gets false at first.
    EXPECT_EQ(first["mainThreadBeforeHooks"], false);
    EXPECT_EQ(first["mainThread"], true);
    EXPECT_EQ(first["poolThread"], false);
}

class AppContextUtilityTest : public EngineHostFixture {
protected:
    void TearDown() override {
        // The current bridge may point at the fake, which is a member of this fixture, so it is
        // cleared before the fixture is destroyed.
        Java::JavaBridge::SetCurrent(nullptr);
        EngineHostFixture::TearDown();
    }

    // Removes the stored file before opening it again, so no flag from an earlier case remains.
    // The console is cleared too, because each case counts its own warnings.
    void FreshDevice() {
        std::filesystem::remove(PreferencesFile());
        Engine::DevicePreferences::Open(PreferencesFile());
        console.clear();
    }

    std::vector<std::string> Warnings() const {
        std::vector<std::string> warnings;
        for (const auto& message : console) {
            if (message.type == Engine::LogType::Warning) warnings.push_back(message.condition);
        }
        return warnings;
    }

    Java::FakeJavaBridge fake;
};

TEST_F(AppContextUtilityTest, AFailingVersionCodeReadLeavesZeroAndTheRestIsStillRecorded) {
    const std::string activityType = "com.corvel.bridge.GameActivity";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    };
    // Each case gets one step further along the chain of bridge, player field, activity and
    // package manager. The order matters: the fake keeps its fields from case to case, so the
    // missing field has to be tested before a later case sets it.
    const Case cases[] = {
        {"no Java bridge", [] {}, "No Java bridge is installed."},
        {"no player field", [&] { Java::JavaBridge::SetCurrent(&fake); }, "java.lang.NoSuchFieldError"},
        {"no activity",
         [&] {
             fake.SetField(std::string(Java::kPlayerClassName), std::string(Java::kCurrentActivityField), nullptr);
             Java::JavaBridge::SetCurrent(&fake);
         },
         "Java gave no current activity."},
        {"the package manager fails",
         [&] {
             fake.SetField(std::string(Java::kPlayerClassName), std::string(Java::kCurrentActivityField),
                           fake.MakeObject(activityType));
             // The lambda only throws, so its return type is spelled out; otherwise it would be
             // deduced as void and not fit a behaviour that returns an object.
             fake.SetObjectBehaviour(activityType, "getPackageManager", [](auto) -> Java::JavaObject {
                 throw Java::JavaException("java.lang.SecurityException", "refused");
             });
             Java::JavaBridge::SetCurrent(&fake);
         },
         "java.lang.SecurityException: refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the bridge left by the previous case, without which the case that installs
        // none would not start bare.
        Java::JavaBridge::SetCurrent(nullptr);
        FreshDevice();
        // A stale value on purpose: finding 0 afterwards shows that the failed read wrote it,
        // rather than left the old one alone.
        AppContextUtility::SetAndroidVersionCode(99);
        AppContextUtility::SetEngineSystemLanguage("");
        c.arrange();

        AppContextUtility::InitOnLoad();

        EXPECT_EQ(AppContextUtility::AndroidVersionCode(), 0);
        // Exactly one warning is allowed, and the check is fatal because the next line takes the
        // first element.
        ASSERT_THAT(Warnings(), ElementsAre(StartsWith(kWarning)));
        EXPECT_THAT(Warnings()[0], HasSubstr(c.reason));
        EXPECT_EQ(AppContextUtility::EngineSystemLanguage(), "German");
        EXPECT_EQ(AppContextUtility::FreshStartUp(), 0);
        // Opening the file again reads what is on disk, so a flag that was only set in memory
        // would be missing here.
        Engine::DevicePreferences::Open(PreferencesFile());
        EXPECT_EQ(Engine::DevicePreferences::GetInt(AppContextUtility::FreshStartUpKey), 1) << "saved at once";
    }
}

TEST_F(AppContextUtilityTest, InitOnLoadRecordsTheApplicationAndReleasesTheJavaObjects) {
    const std::string activityType = "com.corvel.bridge.GameActivity";
    // Weak pointers watch the two Java objects without keeping them alive, so they can show
    // whether InitOnLoad let go of them.
    std::weak_ptr<Java::IJavaObject> packageManager;
    std::weak_ptr<Java::IJavaObject> packageInfo;
    std::vector<std::string> asked;
    fake.SetField(std::string(Java::kPlayerClassName), std::string(Java::kCurrentActivityField),
                  fake.MakeObject(activityType));
    fake.SetObjectBehaviour(activityType, "getPackageManager", [&](auto) {
        const Java::JavaObject made = fake.MakeObject("pm");
        packageManager = made;
        return made;
    });
    fake.SetObjectBehaviour("pm", "getPackageInfo", [&](std::span<const Java::JavaValue> args) {
        // Records the arguments as one text: the application's identifier and the flags value,
        // expected as "com.corvel.test,0".
        asked.push_back(*args[0].Text() + "," + std::to_string(*args[1].Int()));
        const Java::JavaObject made = fake.MakeObject("info");
        packageInfo = made;
        return made;
    });
    fake.SetField("info", "versionCode", 42);
    Java::JavaBridge::SetCurrent(&fake);
    // With the flag already stored, this counts as a later start, so FreshStartUp is expected to
    // be 1 and not 0.
    Engine::DevicePreferences::SetInt(AppContextUtility::FreshStartUpKey, 1);
    const std::string before = AppContextUtility::StartupGuid();

    AppContextUtility::InitOnLoad();

    EXPECT_EQ(AppContextUtility::AndroidVersionCode(), 42);
    EXPECT_THAT(asked, ElementsAre("com.corvel.test,0"));
    // Both expire only if no strong reference is left, neither in the code under test nor in the
    // fake.
    EXPECT_TRUE(packageManager.expired() && packageInfo.expired());
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(AppContextUtility::AppIdentifier(), "com.corvel.test");
    EXPECT_EQ(AppContextUtility::AppVersion(), "3.2.1");
    EXPECT_EQ(AppContextUtility::DataPath(), (folder / "data").string());
    EXPECT_EQ(AppContextUtility::PersistentDataPath(), (folder / "persistent").string());
    EXPECT_EQ(AppContextUtility::StreamingAssetsPath(), (folder / "streaming").string());
    EXPECT_EQ(AppContextUtility::TemporaryCachePath(), (folder / "cache").string());
    EXPECT_EQ(AppContextUtility::FreshStartUp(), 1);
    EXPECT_NE(AppContextUtility::StartupGuid(), before);
    // 32 hex digits and 4 hyphens make 36 characters.
    EXPECT_EQ(AppContextUtility::StartupGuid().size(), 36u);
}

// Runs the version code read against a real JVM and collects the engine's warnings during each
// test. The player class is looked up once the base fixture has its bridge ready, and is used to
// start and stop the activity.
class AppContextUtilityJvm : public TestSupport::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        mPlayer = Bridge().FindClass(Java::kPlayerClassName);
        mWarnings = Engine::Console::LogMessageReceived().Subscribe(
            [this](std::string_view condition, std::string_view, Engine::LogType type) {
                if (type == Engine::LogType::Warning) warnings.emplace_back(condition);
            });
    }
    void TearDown() override {
        // The activity is started through a static Java method, so it could outlast this fixture.
        // It is stopped while the JVM bridge is still usable, and a second stop after a test's own
        // has to work.
        mPlayer->CallStatic("stopActivity");
        JvmTest::TearDown();
    }

    std::shared_ptr<Java::IJavaClass> mPlayer;
    std::vector<std::string> warnings;

private:
    Framework::Subscription mWarnings;
};

TEST_F(AppContextUtilityJvm, TheVersionCodeComesFromThePlayersActivity) {
    // The package name and version code that the started activity will report as installed.
    const std::array<Java::JavaValue, 2> installed = {"com.corvel.jvm", 9001};
    mPlayer->CallStatic("startActivity", installed);
    AppContextUtility::SetAppIdentifier("com.corvel.jvm");
    EXPECT_EQ(AppContextUtility::GetAndroidVersionCode(), 9001);
    EXPECT_TRUE(warnings.empty());

    // The activity is still running, but this package is not the installed one, so the lookup
    // fails by name and gives 0.
    AppContextUtility::SetAppIdentifier("com.corvel.other");
    EXPECT_EQ(AppContextUtility::GetAndroidVersionCode(), 0);
    mPlayer->CallStatic("stopActivity");
    AppContextUtility::SetAppIdentifier("com.corvel.jvm");
    EXPECT_EQ(AppContextUtility::GetAndroidVersionCode(), 0);
    // Warnings arrive in call order: first the unknown package, then the missing activity. The
    // successful read at the start added none.
    EXPECT_THAT(warnings,
                ElementsAre(std::string(kWarning) +
                                "com.corvel.bridge.GamePackageManager$NameNotFoundException: com.corvel.other",
                            std::string(kWarning) + "Java gave no current activity."));
}

}  // namespace
}  // namespace EngineHostTest
