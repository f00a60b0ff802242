/*
 * Drives the game entry through start-up, failed start-up, restart and quit, using small JSON
 * scenes and a fake Java bridge. The test's own component and manager are registered by name so
 * that the scenes and the framework can create them, and they report into shared counters that the
 * tests read after stepping frames. Scene texts come from a map in the fixture, so a test can
 * change what a restart will load. Much of the state involved is static, so the fixture resets it
 * around each test, and engine objects go before the helpers and the bridge they may use.
 */
#include "engine/EngineHostFixture.h"

#include "engine/components/EngineFrameworkComponent.h"
#include "engine/entry/GameEntry.h"
#include "engine/scene/SceneCameraSync.h"
#include "engine/instantiate/AssetManagerExtension.h"
#include "engine/server/BuiltInServerConfig.h"
#include "framework/log/Log.h"
#include "framework/module/FrameworkModule.h"
#include "framework/module/IEndOfFrameUpdateModule.h"
#include "framework/module/ILateUpdateModule.h"
#include "framework/module/IUpdateModule.h"
#include "framework/utility/Json.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/display/QualitySettings.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/adapter/SDKAdapter.h"
#include "sdk/operations/NativeInterface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace EngineFramework::EntryTest {

using Framework::FrameworkManager;
using ::testing::ElementsAre;

// What the test types have reported. The framework and the scenes create those objects, so the
// tests read the results here and need no pointer to them. The journal keeps the order of the
// life-cycle calls.
struct Counts {
    int update = 0;
    int late = 0;
    int end = 0;
    int fixed = 0;
    std::vector<std::string> journal;
};
Counts& Seen() {
    static Counts counts;
    return counts;
}

// The component asks for the manager by this interface, while the concrete class is registered
// under its own name in SetUp.
class ICountingManager {
public:
    static constexpr std::string_view FullName = "EngineFramework.EntryTest.ICountingManager";
    virtual ~ICountingManager() = default;
};

// Takes part in all three per-frame interfaces, so each pump of the entry has its own count. Fixed
// updates are counted by the fixture's subscription instead.
class CountingManager : public Framework::FrameworkModule,
                        public ICountingManager,
                        public Framework::IUpdateModule,
                        public Framework::ILateUpdateModule,
                        public Framework::IEndOfFrameUpdateModule {
public:
    int Priority() const override { return 0; }
    void Init() override {}
    void InitDone() override { Seen().journal.push_back("InitDone"); }
    void Shutdown() override { Seen().journal.push_back("Shutdown"); }
    void Update(float, float, int) override { ++Seen().update; }
    void LateUpdate(float, float) override { ++Seen().late; }
    void EndOfFrameUpdate(float, float) override { ++Seen().end; }
};

// Creates the counting manager; notes whether the SDK adapter has its JSON
// helper yet.
class CountingComponent : public EngineFrameworkComponent {
public:
    bool mFail = false;
    void OnInit() override {
        // Written before the possible throw, so a failing component still shows in the journal
        // that it was reached.
        Seen().journal.push_back(std::string("OnInit ") +
                                 (Framework::Extensions::SDKAdapter::JsonHelper() ? "with" : "without") +
                                 " SDK JSON helper");
        // Throws before the manager is created, so a failing component adds no manager to those
        // that must be shut down.
        if (mFail) throw std::runtime_error("component failed");
        FrameworkManager::CreateManager<ICountingManager>();
    }
};

// A JSON helper that notes which of its kind are alive.
class LiveJsonHelper : public Framework::Object, public Framework::Utility::Json::IJsonHelper {
public:
    using IJsonHelper::ToObject;
    // Constructor and destructor keep this set in step with the objects that exist. It holds
    // pointers of the type the SDK adapter returns, so a lookup compares addresses and does not
    // touch an object that may already be freed.
    static std::set<const Framework::Extensions::ISDKJsonHelper*>& Live() {
        static std::set<const Framework::Extensions::ISDKJsonHelper*> live;
        return live;
    }
    LiveJsonHelper() { Live().insert(this); }
    ~LiveJsonHelper() override { Live().erase(this); }
    // The conversions return placeholders, because the tests care about which helper is installed
    // and not about what it converts.
    std::any ToObjectOf(const Framework::Type&, std::string_view) override { return {}; }
    std::any ToObject(const Framework::Type*, std::string_view) override { return {}; }
    std::string ToJson(const std::any&) override { return "{}"; }
};

// The text is not valid JSON until Boot has replaced LOG_FLAGS with a number. The refs are
// component ids: the entry's list names the counting component first and the event component
// second, and the base camera is component 2, not its object.
constexpr const char* kStart = R"({"objects": [
  {"id": 1, "name": "BaseClearCamera", "components": [
     {"id": 2, "type": "Engine.Camera"},
     {"id": 3, "type": "EngineFramework.SceneCameraSync"}]},
  {"id": 10, "name": "GameEntry", "components": [
     {"id": 11, "type": "EngineFramework.GameEntry", "fields": {
       "mComponents": [{"ref": 12}, {"ref": 13}],
       "mLogHelperType": LOG_FLAGS,
       "mBaseClearCamera": {"ref": 2}}},
     {"id": 12, "type": "EngineFramework.EntryTest.CountingComponent"},
     {"id": 13, "type": "EngineFramework.EventComponent", "fields": {}}]},
  {"id": 20, "name": "Debug", "components": [{"id": 21, "type": "EngineFramework.DebugLoaderComponent"}]}
]})";

class GameEntryTest : public EngineHostTest::EngineHostFixture {
protected:
    void SetUp() override {
        EngineHostFixture::SetUp();
        ::EngineSdkConverter::SDK::RegisterSdkTypes();
        // The initialiser of a function-local static runs once, so the types are registered a
        // single time however many tests call SetUp.
        static const bool registered = [] {
            Framework::RegisterType<CountingManager, Framework::FrameworkModule, ICountingManager>(
                "EngineFramework.EntryTest.CountingManager");
            Framework::RegisterType<LiveJsonHelper, Framework::Utility::Json::IJsonHelper>(
                "EngineFramework.EntryTest.LiveJsonHelper");
            Framework::RegisterType<CountingComponent, EngineFrameworkComponent>(
                "EngineFramework.EntryTest.CountingComponent")
                .AddField(Engine::Field<&CountingComponent::mFail>("mFail"));
            return true;
        }();
        (void)registered;
        // The counters outlive the tests, so each one starts from zero and an empty journal.
        Seen() = {};
        // The bridge is a member of the fixture. TearDown unsets it, so the global pointer does
        // not outlast the object.
        Java::JavaBridge::SetCurrent(&java);
        ::EngineSdkConverter::SDK::JavaMessageRoute::Connect(java);
        ::EngineSdkConverter::SDK::NativeInterface::Reset();
        Framework::Extensions::SDKAdapter::ResetForTesting();
        Framework::Extensions::SDKAdapter::SetJsonHelper(nullptr);
        // Lets a new entry do its once-per-process work again, as every test here shares one
        // process.
        GameEntry::ResetOncePerProcess();
        // The configuration stays installed between tests, so the later ones skip this.
        if (!BuiltInServerConfig::IsInstalled()) {
            BuiltInServerConfig::Install({"http://127.0.0.1:1/manifest", "http://127.0.0.1:1/sdk",
                                          "http://127.0.0.1:2/sdk", "http://127.0.0.1:1/web",
                                          {"http://127.0.0.1:3/manifest", "http://127.0.0.1:3/sdk",
                                           "http://127.0.0.1:3/web"}});
        }
        // The subscription is kept in a member so that it stays in force for the whole test.
        mFixed = FrameworkManager::FixedUpdateEvent().Subscribe([](float, float) { ++Seen().fixed; });
        Engine::Time::SetFixedDeltaTime(0.05f);
    }
    void TearDown() override {
        // The engine goes first, while the bridge and the JSON helpers are still set.
        Engine::Reset();
        // The crash reporter subscribes to the console at start-up.
        Framework::Extensions::SDKAdapter::ResetForTesting();
        // The framework and the adapter share the entry's JSON helper: one
        // kept to the exit would outlive what a test's helper type uses.
        Framework::Utility::Json::SetJsonHelper(nullptr);
        Framework::Extensions::SDKAdapter::SetJsonHelper(nullptr);
        // Start-up turns this off, so it is put back for tests that do not boot an entry.
        AssetManagerExtension::ENABLE_ASYNC_INSTANTIATE = true;
        Java::JavaBridge::SetCurrent(nullptr);
        EngineHostFixture::TearDown();
        Engine::Application::Reset();
    }

    void Boot(const std::string& logFlags = "1") {
        std::string scene = kStart;
        // The 9 is the length of LOG_FLAGS. The replacement works on a copy, so each boot finds
        // the placeholder again.
        scene.replace(scene.find("LOG_FLAGS"), 9, logFlags);
        scenes["Start"] = scene;
        LoadStart();
    }
    // The scene sources go with every engine reset.
    void LoadStart() {
        // The map is searched at load time, so a text changed after this call is what the next
        // load gets. A name that is not in the map is answered with no scene.
        Engine::Scenes::AddSource([this](std::string_view name) -> std::optional<std::string> {
            auto it = scenes.find(std::string(name));
            if (it == scenes.end()) return std::nullopt;
            return it->second;
        });
        Engine::Scenes::LoadScene("Start");
        Frames(2);  // live at the end of the first, started in the second
    }
    // Taking the calls also removes them from the bridge. Tests therefore discard those of the
    // boot first, and a second query will not see the same calls again.
    bool SentEvent(const std::string& name) {
        for (const auto& call : java.TakeCalls()) {
            for (const auto& arg : call.args) {
                if (arg.Text() && *arg.Text() == name) return true;
            }
        }
        return false;
    }
    // Null once the entry's object is gone, which is the case for part of a restart.
    GameEntry* Entry() {
        Engine::SceneObject* object = GameEntry::Entry();
        return object ? object->GetComponent<GameEntry>() : nullptr;
    }

    Java::FakeJavaBridge java;
    std::map<std::string, std::string> scenes;
    Framework::Subscription mFixed;
};

// These functions are static and work on plain numbers, so the test needs no engine fixture.
TEST(GameEntryScreenTest, LowersTheResolutionForTheDeviceLevel) {
    struct Case {
        int width, height, level;
        bool dynamic;
        std::optional<std::pair<int, int>> expected;
    };
    using P = std::pair<int, int>;
    // No value means that the screen keeps its size. For 1080 x 2400 the factor is 720 / 1080, and
    // 2400 times that is 1600. For 1536 x 2048 the products are 1075.2 and 1433.6, rounded up to
    // 1076 and 1434. Dynamic resolution leaves the size alone at levels 1 and 2.
    for (const Case& c : {
             Case{1080, 2400, 0, false, P{720, 1600}},   // width rule, f = 0.667
             Case{1536, 2048, 2, false, P{1076, 1434}},  // height rule, f = 0.7, rounded up
             Case{1080, 2400, 0, true, P{720, 1600}},    // level 0 ignores dynamic resolution
             Case{1080, 2400, 1, true, std::nullopt},
             Case{1536, 2048, 2, true, std::nullopt},
             Case{720, 1280, 0, false, std::nullopt},
             Case{720, 1280, 1, false, std::nullopt},
             Case{720, 1280, 2, false, std::nullopt},
             Case{1441, 2561, 1, false, P{720, 1280}},   // 720.5 x 1280.5: rounded up, then odd sides lowered
         }) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " level " + std::to_string(c.level));
        EXPECT_EQ(GameEntry::ScaledResolution(c.width, c.height, c.level, c.dynamic), c.expected);
    }
    struct Sides {
        int width, height, evenWidth, evenHeight;
    };
    // Both sides are changed in place: an odd side loses one, so 721 becomes 720 and 7 becomes 6.
    // A side of 1 is kept, since lowering it would leave 0.
    for (const Sides& s : {Sides{721, 1281, 720, 1280}, Sides{1, 1, 1, 1}, Sides{2, 3, 2, 2}, Sides{0, 7, 0, 6}}) {
        int w = s.width;
        int h = s.height;
        GameEntry::FixForEvenResolution(w, h);
        EXPECT_EQ(std::pair(w, h), std::pair(s.evenWidth, s.evenHeight));
    }
}

TEST_F(GameEntryTest, BootsThroughItsComponentsAndOnlyThenPumps) {
    Boot();
    ASSERT_NE(Entry(), nullptr);
    EXPECT_TRUE(Entry()->InitDone());
    EXPECT_TRUE(FrameworkManager::IsValid());
    // The components are initialised before the adapter gets its helper, and the manager hears
    // InitDone after that. A component must not count on the SDK's helper in OnInit.
    EXPECT_THAT(Seen().journal, ElementsAre("OnInit without SDK JSON helper", "InitDone"));
    EXPECT_EQ(Framework::Extensions::SDKAdapter::JsonHelper(), Framework::Utility::Json::JsonHelper());
    // Without this the equality above would also hold if both were null.
    EXPECT_NE(Framework::Extensions::SDKAdapter::JsonHelper(), nullptr);
    EXPECT_EQ(GameEntry::StartScene(), "Start");
    EXPECT_NE(GameEntry::Queue(), nullptr);
    EXPECT_FALSE(AssetManagerExtension::ENABLE_ASYNC_INSTANTIATE);
    // With asynchronous instantiation off, the entry's queue takes over.
    EXPECT_TRUE(AssetManagerExtension::USE_INSTANTIATE_QUEUE());
    EXPECT_EQ(Engine::Application::TargetFrameRate(), 30);
    Frames(2);
    // These are lower bounds, because the frames run during the boot may already have been
    // counted.
    EXPECT_GE(Seen().update, 2);
    EXPECT_GE(Seen().late, 2);
    EXPECT_GE(Seen().end, 2);
    EXPECT_GE(Seen().fixed, 2);
}

// The first component succeeds and creates a manager, then the second throws. That leaves a partly
// built framework, which must not be pumped but must still be taken down.
TEST_F(GameEntryTest, AFailedStartUpLeavesThePumpsInertAndStillShutsDown) {
    scenes["Start"] = std::string(R"({"objects": [{"id": 10, "name": "GameEntry", "components": [
        {"id": 11, "type": "EngineFramework.GameEntry", "fields": {"mComponents": [{"ref": 12}, {"ref": 13}]}},
        {"id": 12, "type": "EngineFramework.EntryTest.CountingComponent"},
        {"id": 13, "type": "EngineFramework.EntryTest.CountingComponent", "fields": {"mFail": true}}]}]})");
    LoadStart();
    Frames(2);
    ASSERT_NE(Entry(), nullptr);
    EXPECT_FALSE(Entry()->InitDone());
    // One sum covers all four pumps, as the counts cannot be negative.
    EXPECT_EQ(Seen().update + Seen().late + Seen().end + Seen().fixed, 0);
    EXPECT_FALSE(FrameworkManager::IsValid());
    // The queue does not depend on a successful start-up: it exists as long as the entry does.
    EXPECT_TRUE(AssetManagerExtension::USE_INSTANTIATE_QUEUE());
    Engine::Destroy(GameEntry::Entry());
    Frames();
    // Nothing pumps the queue once its entry is gone.
    EXPECT_EQ(GameEntry::Queue(), nullptr);
    EXPECT_FALSE(AssetManagerExtension::USE_INSTANTIATE_QUEUE());
    // Two OnInit lines but no InitDone, and then one Shutdown from the manager that the first
    // component had created.
    EXPECT_THAT(Seen().journal, ElementsAre("OnInit without SDK JSON helper", "OnInit without SDK JSON helper",
                                            "Shutdown"));
}

TEST_F(GameEntryTest, LogFlagsChooseTheSinks) {
    struct Case {
        const char* flags;
        int linesPerMessage;
    };
    // Flags 1 give one console line per message, 5, which is 1 and 4 together, gives two, and 2
    // gives none.
    for (const Case& c : {Case{"1", 1}, Case{"5", 2}, Case{"2", 0}}) {
        SCOPED_TRACE(c.flags);
        Boot(c.flags);
        // Drops what the boot itself logged, so the count concerns the probe message.
        console.clear();
        Framework::Log::Warning("sink probe");
        int lines = 0;
        for (const auto& message : console) lines += message.condition.find("sink probe") != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, c.linesPerMessage);
        // Each case needs an entry that starts from nothing. The reset also drops the scene
        // source, which the next Boot adds again.
        Engine::Reset();
        GameEntry::ResetOncePerProcess();
    }
}

TEST_F(GameEntryTest, ARestartReloadsTheStartSceneWithAFreshEntry) {
    Boot();
    // Discards the calls made during the boot, so the event found below must come from the
    // shutdown.
    java.TakeCalls();
    int stops = 0;
    GameEntry::DynamicAssemblyStopCallback = [&] { ++stops; };
    const int width = Engine::Screen::Width();
    // The highest level is chosen so that a restart which picked a level again, or lowered the
    // screen's width, would show at the end.
    const int kept = Engine::QualitySettings::LevelCount() - 1;
    Engine::QualitySettings::SetQualityLevel(kept, true);
    // Reads as null once the object is destroyed but still gives its id, which is compared with
    // the new entry's id below.
    const Engine::WeakRef<Engine::SceneObject> firstEntry(GameEntry::Entry());

    GameEntry::Shutdown(ShutdownType::Restart);
    EXPECT_TRUE(SentEvent("game_do_restart"));
    GameEntry::Shutdown(ShutdownType::Restart);  // a second one before the new entry is ignored
    // The queue is gone as soon as Shutdown returns, although the entry's object lives until the
    // end of the frame.
    EXPECT_EQ(GameEntry::Queue(), nullptr);

    Frames();  // the entry and the debug object go at the end of this frame
    EXPECT_EQ(firstEntry.Get(), nullptr);
    EXPECT_EQ(GameEntry::Entry(), nullptr);
    // Two restart requests led to one call, and the callback is dropped afterwards so that it
    // cannot fire for the next entry.
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(GameEntry::DynamicAssemblyStopCallback);
    EXPECT_EQ(Engine::SceneObject::Find("Debug"), nullptr);
    EXPECT_THAT(Seen().journal, ElementsAre("OnInit without SDK JSON helper", "InitDone", "Shutdown"));
    // The camera's copy keeps the screen drawn meanwhile.
    int copies = 0;
    for (Engine::Camera* camera : Engine::FindComponents<Engine::Camera>()) {
        // The copy has the same name as the original and is a root object, so cameras with another
        // name or with a parent are passed over.
        if (camera->GetSceneObject().Name() != "BaseClearCamera" || camera->GetSceneObject().GetTransform().Parent()) continue;
        // The original carries a SceneCameraSync, so its absence marks the copy. It must be
        // enabled, or it would draw nothing.
        if (camera->GetComponent<SceneCameraSync>() == nullptr && camera->Enabled()) ++copies;
    }
    EXPECT_EQ(copies, 1);

    Frames();  // the reload helper's second update loads the start scene, live at the frame's end
    ASSERT_NE(Entry(), nullptr);
    // A different id shows that a new entry was made and the old one was not reused.
    EXPECT_NE(Entry()->GetSceneObject().InstanceId(), firstEntry.InstanceId());
    EXPECT_TRUE(Entry()->InitDone());
    EXPECT_NE(GameEntry::Queue(), nullptr);
    EXPECT_EQ(Engine::Screen::Width(), width);
    EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), kept);
}

// Each start-up installs a new JSON helper; one that stops before handing it
// to the SDK adapter must not leave the adapter with the freed one.
TEST_F(GameEntryTest, RestartsThatStopEarlyLeaveTheSdkAdapterALiveJsonHelper) {
    const std::string entry = R"({"objects": [{"id": 10, "name": "GameEntry", "components": [
        {"id": 11, "type": "EngineFramework.GameEntry", "fields": {
           "mComponents": [{"ref": 12}], "mJsonHelperTypeName": "EngineFramework.EntryTest.LiveJsonHelper"}},
        {"id": 12, "type": "EngineFramework.EntryTest.CountingComponent", "fields": {"mFail": FAIL}}]}]})";
    const auto scene = [&](bool fail) {
        std::string text = entry;
        // The search is case-sensitive, so it finds the placeholder FAIL and not the field name
        // mFail. The 4 is the placeholder's length.
        text.replace(text.find("FAIL"), 4, fail ? "true" : "false");
        return text;
    };
    scenes["Start"] = scene(false);
    LoadStart();
    // The order covers a good start after a good one, a failure after a good one and a failure
    // after a failure. In each case the helper of the start-up before has been replaced.
    for (const bool fail : {false, false, true, true}) {
        SCOPED_TRACE(fail ? "failing start-up" : "good start-up");
        ASSERT_NE(Entry(), nullptr);
        // Changed before the restart, because the scene is read some frames after Shutdown has
        // returned.
        scenes["Start"] = scene(fail);
        GameEntry::Shutdown(ShutdownType::Restart);
        // Enough frames for the old entry to go, the scene to load and the new entry to start.
        Frames(3);
        ASSERT_NE(Entry(), nullptr);
        EXPECT_EQ(Entry()->InitDone(), !fail);
        const auto* adapterHelper = Framework::Extensions::SDKAdapter::JsonHelper();
        ASSERT_NE(adapterHelper, nullptr);
        // Holds for failed starts too: the adapter must have some helper, and that helper must
        // still exist.
        EXPECT_TRUE(LiveJsonHelper::Live().contains(adapterHelper));
    }
}

// Unlike a restart, a quit leaves the entry in place: it sends its event and makes a request, and
// ending the run is left to the application.
TEST_F(GameEntryTest, QuitSendsItsEventAndAsksTheApplicationToQuit) {
    Boot();
    java.TakeCalls();
    GameEntry::Shutdown(ShutdownType::Quit);
    EXPECT_TRUE(SentEvent("game_do_quit"));
    EXPECT_TRUE(Engine::Application::QuitRequested());
    EXPECT_NE(GameEntry::Entry(), nullptr);
}

}  // namespace EngineFramework::EntryTest
