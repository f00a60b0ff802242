// The SDK, update and assembly-load flows end to end on the real managers.
#include "launch/flow/LaunchFlowFixture.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/Assembly.h"
#include "launch/flow/LaunchFailures.h"

#include <gmock/gmock.h>

namespace {

using Corvel::AssemblyLoadFlow;
using Corvel::SDKFlow;
using Corvel::UpdateFlow;
using Framework::Testing::FakeOperationScript;
using Framework::TypeOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// New instances on each call, since the flow manager takes ownership. Tests that begin at
// UpdateFlow pass the whole chain too, as that flow hands over to AssemblyLoadFlow.
std::vector<std::unique_ptr<Framework::Flow::FlowBase>> Chain() {
    std::vector<std::unique_ptr<Framework::Flow::FlowBase>> list;
    list.push_back(std::make_unique<SDKFlow>());
    list.push_back(std::make_unique<UpdateFlow>());
    list.push_back(std::make_unique<AssemblyLoadFlow>());
    return list;
}

std::string Sha256sum(const std::filesystem::path& path) {
    // sha256sum prints 64 hex digits and then the file name, so the first 64 characters are the
    // digest.
    return Framework::Testing::RunCommand("sha256sum '" + path.string() + "'").output.substr(0, 64);
}

// Calls a static method of the test module's "Corvel.GameStart".
std::any CallGameStart(const char* method, std::vector<std::any> args = {}) {
    // The type is found once the module has been loaded in this process. Before that this throws,
    // so callers that can't be sure check moduleLoadedBefore first.
    const auto* type = Framework::Utility::Assembly::GetType("Corvel.GameStart");
    if (type == nullptr) throw Framework::FrameworkException("no Corvel.GameStart");
    return (*type->FindStaticMethod(method))(args);
}

// Scripts an operation that ends after the given number of frames, with success when the error is
// empty. Ends(1) succeeds a frame later, Ends(0, "x") fails without waiting, and Ends(-1) never
// ends.
FakeOperationScript Ends(int frames, std::string error = {}) {
    FakeOperationScript script;
    script.frames = frames;
    script.error = std::move(error);
    return script;
}

// Element 0 counts starts and element 1 counts stops, both since the last Reset. The any_cast
// needs exactly a vector of int and throws for another type.
std::vector<int> StartsAndStops() { return std::any_cast<std::vector<int>>(CallGameStart("Counts")); }

class LaunchFlowsTest : public LaunchTesting::LaunchFlowFixture {
protected:
    // The module, once loaded, stays in the process with its type and
    // counters; a test sees them as a first load would.
    void SetUp() override {
        LaunchFlowFixture::SetUp();
        // Read before the test body runs, so it tells what earlier tests in the process left
        // behind.
        moduleLoadedBefore = Framework::Utility::Assembly::GetType("Corvel.GameStart") != nullptr;
        if (moduleLoadedBefore) CallGameStart("Reset");
    }

    // The product's package with the test module and its name lists; the
    // digest source answers what sha256sum says of the module file.
    void ServeModules(std::vector<std::uint8_t> aotinfo, std::vector<std::uint8_t> names,
                      bool tamper = false) {
        ServeText("assembly_aotinfo", std::move(aotinfo));
        ServeText("assembly_names", std::move(names));
        ServeText("meta_a", {1, 2, 3});
        ServeText("meta_b", {4, 5});
        auto image = ReadFile(CORVEL_TEST_SCRIPT_MODULE);
        // Stops here if the module file could not be read, and makes sure there is a middle byte
        // to change. ASSERT leaves this helper only; the calling test goes on with the failure
        // recorded.
        ASSERT_GT(image.size(), 1000u);
        // Flips the lowest bit of the middle byte. The size stays the same, so the digest is what
        // gives the change away.
        if (tamper) image[image.size() / 2] ^= 0x01;
        ServeText("GameLogic", std::move(image));
        // Taken from the file on disk and not from the image served, so a tampered image no longer
        // matches it.
        const std::string digest = Sha256sum(CORVEL_TEST_SCRIPT_MODULE);
        // The digest is captured by value because the source is called during the load, after this
        // function has returned. Names other than GameLogic get no digest.
        Engine::ScriptRuntime::SetDigestSource([digest](std::string_view name) -> std::optional<std::string> {
            if (name == "GameLogic") return digest;
            return std::nullopt;
        });
    }
    void ServeStandardModules(bool tamper = false) {
        ServeModules(PackNames("['meta_a', 'meta_b']", 2), PackNames("['GameLogic']", 1), tamper);
    }

    // Whether an earlier test already loaded the module. Tests of a refused or failed load compare
    // with this, as they can't expect the type to be absent.
    bool moduleLoadedBefore = false;

    std::vector<std::string> ConsoleErrors() const {
        std::vector<std::string> lines;
        for (const auto& m : console) {
            // Warnings and plain logs are left out; both errors and exceptions count as errors
            // here.
            if (m.type == Engine::LogType::Error || m.type == Engine::LogType::Exception) lines.push_back(m.condition);
        }
        return lines;
    }
};

TEST_F(LaunchFlowsTest, OfflineWithoutContentUrlsInitialisesAndGoesStraightToTheModules) {
    ServeStandardModules();
    // The SDK is initialised before any flow exists: an empty InitResult means success, and the
    // Step delivers it. SDKFlow then finds the work done and moves on without a reply of its own.
    Framework::Extensions::SDKAdapter::InitSdk(0, "http://127.0.0.1:9/sdk", nullptr);
    java.SendMessage("NativeCallBack", "InitResult", "");
    Step();
    Start(Chain(), TypeOf<SDKFlow>());
    Step(3);

    EXPECT_EQ(Current(), "AssemblyLoadFlow");
    // Mode 1 is what a launch without content URLs selects. With URLs the same call carries 2, and
    // the host, version and manifest calls checked as absent below are made.
    EXPECT_THAT(CallsStarting("ChangePlayMode"), ElementsAre("ChangePlayMode 1"));
    EXPECT_THAT(CallsStarting("InitPackage"), ElementsAre("InitPackage HarborKeeper"));
    EXPECT_THAT(CallsStarting("Update"), IsEmpty());
    EXPECT_THAT(CallsStarting("SetHostServerUrl"), IsEmpty());
    EXPECT_THAT(trace, ElementsAre("game_flow_start flow_name=SDKFlow",
                                   "game_flow_end flow_name=SDKFlow flow_duration_ms=*",
                                   "game_flow_start flow_name=UpdateFlow",
                                   "update_flow_init_package_begin flow_name=UpdateFlow",
                                   "update_flow_init_package_end flow_name=UpdateFlow",
                                   "game_flow_end flow_name=UpdateFlow flow_duration_ms=*",
                                   "game_flow_start flow_name=AssemblyLoadFlow"));
    EXPECT_THAT(updates, ElementsAre("SDKInitEnd", "CheckResources", "CheckResourcesDone", "StartGame"));

    // The modules went in, in order, and Start's action is the stop callback.
    EXPECT_TRUE(AssemblyLoadFlow::AssembilyHasLoaded());
    EXPECT_EQ(Engine::ScriptRuntime::MetadataCount(), 2u);
    // The order shows the path of the load: the metadata list, the images it names, then the
    // module list and its modules. Each list has to be read before its entries can be requested.
    EXPECT_THAT(CallsStarting("LoadAssetAsync"),
                ElementsAre("LoadAssetAsync<T> HarborKeeper/assembly_aotinfo", "LoadAssetAsync<T> HarborKeeper/meta_a",
                            "LoadAssetAsync<T> HarborKeeper/meta_b", "LoadAssetAsync<T> HarborKeeper/assembly_names",
                            "LoadAssetAsync<T> HarborKeeper/GameLogic"));
    // Each asset handle opened during the load has been released by its end.
    EXPECT_EQ(helper->LiveHandles(), 0);
    EXPECT_EQ(StartsAndStops(), (std::vector<int>{1, 0}));
    ASSERT_TRUE(EngineFramework::GameEntry::DynamicAssemblyStopCallback);
    // Calling the stored action raises the stop count from 0 to 1, which proves it is the stop
    // action of the module and not just some callable.
    EngineFramework::GameEntry::DynamicAssemblyStopCallback();
    EXPECT_EQ(StartsAndStops(), (std::vector<int>{1, 1}));
}

TEST_F(LaunchFlowsTest, ContentUrlsPickMainAndFallbackHosts) {
    const struct {
        std::vector<std::string> cdn;
        const char* hosts;
    } cases[] = {
        {{"https://c1/android/googleplay"},
         "SetHostServerUrl https://c1/android/googleplay/1.0.7 https://c1/android/googleplay/1.0.7"},
        {{"https://c1/a/g", "https://c2/a/g", "https://c3/a/g"}, "SetHostServerUrl https://c1/a/g/1.0.7 https://c2/a/g/1.0.7"},
    };
    Start({}, TypeOf<LaunchTesting::ParkFlow>());
    for (const auto& c : cases) {
        Corvel::Flows::ServerConfig::Config()->CdnUrl = c.cdn;
        // The helper's record grows over the whole test, so the position is kept to look at this
        // case's calls alone.
        const auto before = helper->Calls().size();
        helper->Scripts().version.push_back(Ends(-1));  // stays pending: the flow stops at the version
        flows->AddFlow(std::make_unique<UpdateFlow>());
        // No Step is needed: without an init script the package initialises at once, so the switch
        // itself runs as far as the version request. The hosts must be set before the package is
        // initialised, which the expected order checks.
        flows->SwitchFlow<UpdateFlow>();
        const std::vector<std::string> calls(helper->Calls().begin() + static_cast<std::ptrdiff_t>(before),
                                             helper->Calls().end());
        EXPECT_THAT(calls, ElementsAre(c.hosts, "ChangePlayMode 2", "InitPackage HarborKeeper",
                                       "UpdatePackageVersion HarborKeeper"));
        // Leaves the pending flow so that the next case can add and enter a fresh UpdateFlow with
        // other URLs.
        flows->SwitchFlow<LaunchTesting::ParkFlow>();
    }
}

TEST_F(LaunchFlowsTest, AHostedUpdatePredownloadsWithProgressThenLoadsTheModules) {
    ServeStandardModules();
    Corvel::Flows::ServerConfig::Config()->CdnUrl = {"https://c1/android/googleplay"};
    helper->Scripts().init.push_back(Ends(1));
    // The version found here must be the one asked for in the manifest request, which is why "v9"
    // turns up in that call below.
    FakeOperationScript version = Ends(1);
    version.packageVersion = "v9";
    helper->Scripts().version.push_back(version);
    FakeOperationScript download = Ends(1);
    // Three files of 1048576 bytes make 3145728 bytes, reported as 3.00 in total_download_mb. The
    // progress entries jump from one file to three to show that a step may cover several files.
    download.totalCount = 3;
    download.totalBytes = 3 * 1048576;
    download.progress = {{1, 1048576}, {3, 3 * 1048576}};
    download.durationMs = 250;
    helper->Scripts().download.push_back(download);
    Start(Chain(), TypeOf<UpdateFlow>());
    // Enough frames for the init, version and download scripts to run one after another and for
    // the modules to load.
    Step(8);

    EXPECT_EQ(Current(), "AssemblyLoadFlow");
    EXPECT_THAT(CallsStarting("Update"), ElementsAre("UpdatePackageVersion HarborKeeper", "UpdatePackageManifest HarborKeeper v9"));
    EXPECT_THAT(CallsStarting("Download"), ElementsAre("DownloadPackage HarborKeeper Predownload"));
    // A hosted run publishes CheckResourcesDone twice, an offline one once. Updating starts at
    // zero, follows the two progress entries and repeats the full totals once at the end.
    EXPECT_THAT(updates, ElementsAre("CheckResources", "CheckResourcesDone", "CheckResourcesDone",
                                     "Updating 0/3145728 (0/3)", "Updating 1048576/3145728 (1/3)",
                                     "Updating 3145728/3145728 (3/3)", "Updating 3145728/3145728 (3/3)", "StartGame"));
    EXPECT_THAT(trace, ElementsAre("game_flow_start flow_name=UpdateFlow",
                                   "update_flow_init_package_begin flow_name=UpdateFlow",
                                   "update_flow_init_package_end flow_name=UpdateFlow",
                                   "update_flow_update_package_version_begin flow_name=UpdateFlow",
                                   "update_flow_update_package_version_end flow_name=UpdateFlow",
                                   "update_flow_update_package_manifest_begin flow_name=UpdateFlow",
                                   "update_flow_update_package_manifest_end flow_name=UpdateFlow",
                                   "update_flow_prefetch_begin flow_name=UpdateFlow",
                                   "update_flow_prefetch_end flow_name=UpdateFlow total_download_count=3 "
                                   "total_download_kbytes=3145728 total_download_mb=3.00 total_download_duration=250",
                                   "game_flow_end flow_name=UpdateFlow flow_duration_ms=*",
                                   "game_flow_start flow_name=AssemblyLoadFlow"));
    EXPECT_EQ(StartsAndStops(), (std::vector<int>{1, 0}));
}

// With no download script the operation has nothing to fetch. The prefetch events are still sent,
// with zero totals, but the update screen goes from CheckResourcesDone to StartGame with no
// Updating between.
TEST_F(LaunchFlowsTest, AnEmptyPredownloadPublishesNoUpdatingAndReportsZeroes) {
    ServeStandardModules();
    Corvel::Flows::ServerConfig::Config()->CdnUrl = {"https://c1/android/googleplay"};
    Start(Chain(), TypeOf<UpdateFlow>());
    Step(2);
    EXPECT_EQ(Current(), "AssemblyLoadFlow");
    EXPECT_THAT(updates, ElementsAre("CheckResources", "CheckResourcesDone", "CheckResourcesDone", "StartGame"));
    EXPECT_THAT(trace, ::testing::Contains("update_flow_prefetch_end flow_name=UpdateFlow total_download_count=0 "
                                           "total_download_kbytes=0 total_download_mb=0.00 total_download_duration=0"));
}

TEST_F(LaunchFlowsTest, FailedStepsRepeatAboutOneSecondLaterWithoutLimit) {
    Corvel::Flows::ServerConfig::Config()->CdnUrl = {"https://c1/android/googleplay"};
    // The first failure just after the timer's first tick.
    helper->Scripts().init.push_back(Ends(1));
    // Scripts are used up in order: the first two requests fail, and the third finds none left and
    // succeeds by default.
    helper->Scripts().version.push_back(Ends(0, "version timed out"));
    helper->Scripts().version.push_back(Ends(0, "version timed out"));
    // Holds the flow at the manifest, so the trace contains no later steps and the flow is still
    // UpdateFlow at the end.
    helper->Scripts().manifest.push_back(Ends(-1));
    std::vector<std::string> failures;
    // The listener writes to a local vector by reference, so it must be removed before the test
    // returns; Remove below does this as soon as the frames have run.
    const int token = Corvel::LaunchFailures::Add([&](std::string_view step, std::string_view reason, bool retrying) {
        failures.push_back(std::string(step) + ": " + std::string(reason) + (retrying ? " (retrying)" : ""));
    });
    Start(Chain(), TypeOf<UpdateFlow>());
    // Forty frames of 100 ms are four seconds, room for two waits of about one second each with
    // some to spare.
    Step(40);
    Corvel::LaunchFailures::Remove(token);
    EXPECT_THAT(failures, ElementsAre("version request: version timed out (retrying)",
                                      "version request: version timed out (retrying)"));

    std::vector<std::string> versionEvents;
    std::vector<int> frames;
    // Keeps the version events together with their frames, using the same index into both lists.
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].find("version") == std::string::npos) continue;
        versionEvents.push_back(trace[i]);
        frames.push_back(traceFrames[i]);
    }
    EXPECT_THAT(versionEvents, ElementsAre("update_flow_update_package_version_begin flow_name=UpdateFlow",
                                           "update_flow_update_package_version_error flow_name=UpdateFlow error=version timed out",
                                           "update_flow_update_package_version_begin flow_name=UpdateFlow",
                                           "update_flow_update_package_version_error flow_name=UpdateFlow error=version timed out",
                                           "update_flow_update_package_version_begin flow_name=UpdateFlow",
                                           "update_flow_update_package_version_end flow_name=UpdateFlow"));
    // ASSERT, because the loop below reads up to index 4. The six events are begin and error
    // twice, then begin and end.
    ASSERT_EQ(frames.size(), 6u);
    // Frames of 100 ms: the next begin comes on the tick about a second on.
    for (std::size_t error : {1u, 3u}) {
        // Indices 1 and 3 are the errors and the entry after each is the next begin. A gap of 9 to
        // 11 frames is 0.9 to 1.1 seconds: the wait follows the timer's ticks, so it can be off by
        // a frame.
        EXPECT_GE(frames[error + 1] - frames[error], 9) << error;
        EXPECT_LE(frames[error + 1] - frames[error], 11) << error;
    }
    // One manifest request in all: a failed version request repeats itself and does not let the
    // flow go on.
    EXPECT_EQ(CallsStarting("UpdatePackageManifest").size(), 1u);
    EXPECT_EQ(Current(), "UpdateFlow");
}

TEST_F(LaunchFlowsTest, TheSdkStepRetriesAFailedStartOnTheNextTickAndIgnoresStaleReplies) {
    Start(Chain(), TypeOf<SDKFlow>());
    // Entering the flow sends init at once, with no Step. Reading the methods also empties the
    // record, so an init seen later is a new attempt.
    EXPECT_THAT(SdkMethods(), ::testing::Contains("init"));
    // A reply with a nonzero code is a failed start, while an empty one, as used further down, is
    // a success.
    java.SendMessage("NativeCallBack", "InitResult", R"({"code":7,"msg":"busy"})");
    Step();
    EXPECT_EQ(Current(), "SDKFlow");
    EXPECT_THAT(ConsoleErrors(), ::testing::Contains(R"(InitSDK ret json code:7, msg:{"code":7,"msg":"busy"})"));
    // Together with the Step above this makes nine frames, or 900 ms, which is still short of the
    // retry. The three that follow reach 1200 ms and pass the tick at about one second.
    Step(8);
    EXPECT_THAT(SdkMethods(), ::testing::Not(::testing::Contains("init")));
    Step(3);
    EXPECT_THAT(SdkMethods(), ElementsAre("init"));

    // Success moves on once; a repeated reply changes nothing.
    java.SendMessage("NativeCallBack", "InitResult", "");
    java.SendMessage("NativeCallBack", "InitResult", "");
    // Both replies are waiting when this Step begins, so the second arrives after the flow has
    // already accepted the first. A second SDKInitEnd or UpdateFlow start would show that it was
    // acted on.
    Step(3);
    EXPECT_THAT(updates, ElementsAre("SDKInitEnd", "CheckResources", "CheckResourcesDone", "StartGame"));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "game_flow_start flow_name=UpdateFlow"), 1);
}

// The flow is left while its init call is still unanswered. The adapter takes the late reply and
// becomes initialised, but the flow that asked must neither publish SDKInitEnd nor switch away
// from ParkFlow.
TEST_F(LaunchFlowsTest, AReplyToAnAttemptOfALeftSdkStepIsIgnored) {
    Start(Chain(), TypeOf<SDKFlow>());
    flows->SwitchFlow<LaunchTesting::ParkFlow>();
    java.SendMessage("NativeCallBack", "InitResult", "");
    Step(2);
    EXPECT_EQ(Current(), "ParkFlow");
    EXPECT_THAT(updates, IsEmpty());
    EXPECT_TRUE(Framework::Extensions::SDKAdapter::SDKInitialized());
}

TEST_F(LaunchFlowsTest, ARestartCallsStartAgainWithoutLoading) {
    ServeStandardModules();
    Start(Chain(), TypeOf<UpdateFlow>());
    Step(2);
    ASSERT_EQ(StartsAndStops(), (std::vector<int>{1, 0}));
    // Baselines after the first launch. The restarts must leave both unchanged, since the module
    // is already in the process and its entry just has to be called again.
    const auto loads = CallsStarting("LoadAssetAsync").size();
    const auto opened = Engine::ScriptRuntime::OpenedModuleCount();

    // Mode 0 returns a stop action and mode 1 ends with no callback. The order matters: the second
    // case also shows that the callback left by the first is cleared.
    const struct {
        int mode;
        bool callback;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        CallGameStart("SetMode", {std::any(c.mode)});
        flows->SwitchFlow<LaunchTesting::ParkFlow>();
        flows->AddFlow(std::make_unique<AssemblyLoadFlow>());
        // Cleared while parked, so the single StartGame expected below comes from the restarted
        // AssemblyLoadFlow.
        updates.clear();
        flows->SwitchFlow<AssemblyLoadFlow>();
        Step();
        EXPECT_THAT(updates, ElementsAre("StartGame"));
        EXPECT_EQ(static_cast<bool>(EngineFramework::GameEntry::DynamicAssemblyStopCallback), c.callback) << c.mode;
    }
    // One start from the first launch and one from each of the two restarts.
    EXPECT_EQ(StartsAndStops()[0], 3);
    EXPECT_EQ(CallsStarting("LoadAssetAsync").size(), loads);
    EXPECT_EQ(Engine::ScriptRuntime::OpenedModuleCount(), opened);
}

TEST_F(LaunchFlowsTest, AModuleWithOneByteChangedIsRefusedAndNeverOpened) {
    ServeStandardModules(/*tamper=*/true);
    // The count covers the process, and earlier tests may have opened the module, so the check is
    // for no change and not for zero.
    const auto opened = Engine::ScriptRuntime::OpenedModuleCount();
    Start(Chain(), TypeOf<UpdateFlow>());
    Step(2);
    EXPECT_EQ(Engine::ScriptRuntime::OpenedModuleCount(), opened);
    // A module loaded by an earlier test stays registered. What matters is that this launch has
    // not added the type.
    EXPECT_EQ(Framework::Utility::Assembly::GetType("Corvel.GameStart") != nullptr, moduleLoadedBefore);
    if (moduleLoadedBefore) {
        // SetUp has reset the counters, so zero starts means the refused load did not call the
        // entry of the module already in the process.
        EXPECT_EQ(StartsAndStops(), (std::vector<int>{0, 0}));
    }
    EXPECT_THAT(ConsoleErrors(), ::testing::Contains(::testing::HasSubstr(
                                     "Script module GameLogic refused: its SHA-256 does not match the verified manifest.")));
    // True after a refused load as well: it tells that the load has ended, not that the modules
    // went in. The restart below loads again in spite of it.
    EXPECT_TRUE(AssemblyLoadFlow::AssembilyHasLoaded());
    EXPECT_FALSE(EngineFramework::GameEntry::DynamicAssemblyStopCallback);
    EXPECT_EQ(helper->LiveHandles(), 0);

    // The image put right, a restart loads again and starts.
    ServeStandardModules();
    flows->SwitchFlow<LaunchTesting::ParkFlow>();
    flows->AddFlow(std::make_unique<AssemblyLoadFlow>());
    flows->SwitchFlow<AssemblyLoadFlow>();
    Step();
    EXPECT_EQ(StartsAndStops(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(EngineFramework::GameEntry::DynamicAssemblyStopCallback);
}

TEST_F(LaunchFlowsTest, ARestartDuringALoadWaitsForItAndStartsOnce) {
    ServeStandardModules();
    // Each asset now arrives a frame after it is asked for. The load makes five requests in
    // sequence, so one Step can't complete it and the flow is left with the load unfinished.
    helper->SetCompletion(Framework::Testing::FakeCompletion::NextFrame);
    Start(Chain(), TypeOf<UpdateFlow>());
    Step();
    flows->SwitchFlow<LaunchTesting::ParkFlow>();
    flows->AddFlow(std::make_unique<AssemblyLoadFlow>());
    flows->SwitchFlow<AssemblyLoadFlow>();
    Step(8);
    EXPECT_EQ(StartsAndStops(), (std::vector<int>{2, 0}));
    // One request for the module, although two AssemblyLoadFlow instances were entered: the second
    // waits for the load already running and does not begin its own.
    EXPECT_EQ(CallsStarting("LoadAssetAsync<T> HarborKeeper/GameLogic").size(), 1u);
    EXPECT_EQ(helper->LiveHandles(), 0);
}

TEST_F(LaunchFlowsTest, BadListsAndEntriesEndTheLoadWithAnError) {
    // The first case fails while the module list is being read: its count is 1 and the length that
    // follows is -5. The second has a sound list, but nothing is served under the name in it.
    const struct {
        const char* name;
        const char* pythonNames;
        const char* raw;
        const char* error;
    } cases[] = {
        {"negative length", "[]", "struct.pack('<i', -5)", "negative length -5"},
        {"missing image", "['Absent']", "b''", "Absent"},
    };
    Start({}, TypeOf<LaunchTesting::ParkFlow>());
    for (const auto& c : cases) {
        ServeModules(PackNames("[]", 0), PackNames(c.pythonNames, 1, c.raw));
        console.clear();
        // Forgets the load of the case before, so that this one reads its own lists. Clearing the
        // console does the same for the errors, which would otherwise satisfy a later check.
        AssemblyLoadFlow::ResetForTesting();
        flows->AddFlow(std::make_unique<AssemblyLoadFlow>());
        flows->SwitchFlow<AssemblyLoadFlow>();
        Step(2);
        EXPECT_THAT(ConsoleErrors(), ::testing::Contains(::testing::HasSubstr(c.error))) << c.name;
        EXPECT_EQ(Framework::Utility::Assembly::GetType("Corvel.GameStart") != nullptr, moduleLoadedBefore) << c.name;
        if (moduleLoadedBefore) {
            EXPECT_EQ(StartsAndStops(), (std::vector<int>{0, 0})) << c.name;
        }
        // A load that ends early must release what it had opened, the list assets included.
        EXPECT_EQ(helper->LiveHandles(), 0) << c.name;
        flows->SwitchFlow<LaunchTesting::ParkFlow>();
    }
    // With an empty metadata list the load goes on to the modules.
    EXPECT_EQ(Engine::ScriptRuntime::MetadataCount(), 0u);
}

TEST_F(LaunchFlowsTest, EntriesThatAreNoActionOrThatRaiseAreLogged) {
    ServeStandardModules();
    // A good launch comes first, because SetMode is a method of the module and can't be called
    // until it is loaded.
    Start(Chain(), TypeOf<UpdateFlow>());
    Step(2);
    // In mode 2 the entry raises, and in mode 3 it returns something that is not an action. Both
    // end in a logged error that the flow survives, so the loop can park and enter it again.
    for (int mode : {2, 3}) {
        CallGameStart("SetMode", {std::any(mode)});
        console.clear();
        flows->SwitchFlow<LaunchTesting::ParkFlow>();
        flows->AddFlow(std::make_unique<AssemblyLoadFlow>());
        flows->SwitchFlow<AssemblyLoadFlow>();
        Step();
        EXPECT_THAT(ConsoleErrors(), ::testing::Contains(::testing::HasSubstr(
                                         mode == 2 ? "GameStart failed" : "did not return an action")));
    }
}

// Name lists as Python writes them.
TEST_F(LaunchFlowsTest, NameListsReadAsWrittenAndEndWhereTheBytesEnd) {
    // Reading stops at the count or at the end of the bytes, whichever comes first. A length of
    // 1000 with three bytes left yields those three, "abc"; a length cut to two of its four bytes
    // yields no name. Lengths count UTF-8 bytes, so "Grüß" is written with length 6.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"two names", PackNames("['a.dll', 'Gr\\u00fc\\u00df']", 2), {"a.dll", "Grüß"}},
        {"count 0", PackNames("['a']", 0), {}},
        {"negative count", PackNames("['a']", -3), {}},
        {"empty name", PackNames("['', 'b']", 2), {"", "b"}},
        {"count above the names", PackNames("['a']", 5), {"a"}},
        {"length past the end", PackNames("[]", 1, "struct.pack('<i', 1000) + b'abc'"), {"abc"}},
        {"cut length", PackNames("['a']", 2, "b'\\x01\\x00'"), {"a"}},
        {"no count", {1, 0}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(AssemblyLoadFlow::ReadNames(c.bytes), c.names) << c.what;
    // A negative length is an error, unlike a negative count, which gives an empty list.
    EXPECT_THROW(AssemblyLoadFlow::ReadNames(PackNames("[]", 1, "struct.pack('<i', -1)")), Framework::FormatException);
}

}  // namespace
