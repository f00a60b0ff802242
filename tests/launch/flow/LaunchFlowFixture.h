/*
 * Drives launch flows frame by frame against fakes and turns what they do into text lines that
 * tests compare as lists. SetUp installs process-wide state, such as the current Java bridge and
 * the analytics sink, and TearDown takes back the parts that point into the fixture. A test first
 * puts assets and operation scripts on the helper, then calls Start with its flows and Step for
 * the frames to pass. Meanwhile trace, traceFrames and updates grow as events arrive, and the
 * helper and the bridge record the calls made to them.
 */
#pragma once

// The launch flows on the real flow, timer, event and asset managers, the
// asset manager over the fake helper with scripted package operations, and
// the SDK adapter over the fake Java bridge. Analytics events and update
// screen events are recorded with the frame they happened in.
#include "launch/LaunchFixture.h"

#include "engine/entry/GameEntry.h"
#include "engine/server/ServerConfig.h"
#include "framework/asset/IAssetManager.h"
#include "framework/flow/FlowBase.h"
#include "framework/flow/IFlowManager.h"
#include "framework/fsm/IFsmManager.h"
#include "framework/timer/ITimerManager.h"
#include "launch/flow/AssemblyLoadFlow.h"
#include "launch/flow/SDKFlow.h"
#include "launch/flow/UpdateFlow.h"
#include "launch/update/UpdateEventArgs.h"
#include "platform/device/FakeSystemInfoProvider.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "platform/script/ScriptRuntime.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/adapter/SDKAdapter.h"
#include "sdk/operations/NativeInterface.h"

#include "support/Command.h"
#include "support/FakeAssetHelper.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace LaunchTesting {

// A flow that does nothing, to leave another flow for.
class ParkFlow : public Framework::Flow::FlowBase {};

class LaunchFlowFixture : public LaunchFixture {
protected:
    using Helper = Framework::Testing::FakeAssetHelper;

    void CreateManagers() override {
        Framework::FrameworkManager::CreateManager<Framework::Fsm::IFsmManager>();
        flows = Framework::FrameworkManager::CreateManager<Framework::Flow::IFlowManager>();
        Framework::FrameworkManager::CreateManager<Framework::ITimerManager>();
        assets = Framework::FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        helper = std::make_shared<Helper>();
        helper->EnablePackageScripts();
        packages = std::make_shared<Framework::Testing::FakePackageHelper>();
        // The same package name is used by ServeText, so served assets are found under the package
        // the flows load from.
        packages->defaultPackage = Corvel::UpdateFlow::PackageName;
        assets->Init(helper, packages, Framework::Asset::PlayMode::OfflinePlayMode, "");
    }

    void SetUp() override {
        LaunchFixture::SetUp();
        // A static local, so the type is registered once per process however many tests run.
        // Current() needs the registration to name the flow.
        static const bool registered = [] {
            Framework::RegisterType<ParkFlow, Framework::Flow::FlowBase>("LaunchTesting.ParkFlow");
            return true;
        }();
        (void)registered;
        namespace Sdk = EngineSdkConverter::SDK;
        Sdk::RegisterSdkTypes();
        Java::JavaBridge::SetCurrent(&java);
        Sdk::JavaMessageRoute::Connect(java);
        Sdk::NativeInterface::Reset();
        Framework::Extensions::SDKAdapter::ResetForTesting();
        Engine::Device::SystemInfo::SetProvider(std::make_shared<Engine::Device::FakeSystemInfoProvider>());

        // CdnUrl is left unset, which gives the offline path. A test that wants a hosted update
        // fills it in through ServerConfig::Config() before the UpdateFlow starts. ResVersion
        // becomes the last part of the host URLs.
        auto config = std::make_shared<Corvel::Flows::ServerConfig>();
        config->SDKUrl = {"http://127.0.0.1:9/sdk"};
        config->ResVersion = "1.0.7";
        Corvel::Flows::ServerConfig::SetConfig(config);

        Framework::Flow::FlowBase::SetGATrackOverride(nullptr);
        Framework::Flow::FlowBase::SetDefaultGaParamsOverride(nullptr);
        Framework::Flow::FlowBase::SetDefaultGAEventSink(
            [this](const std::string& name, Framework::Flow::FlowBase::ParametersView parameters) {
                std::string line = name;
                for (const auto& [key, value] : parameters) {
                    // The duration varies from run to run, so its value is masked: an end event
                    // reads "game_flow_end flow_name=SDKFlow flow_duration_ms=*".
                    line += " " + key + "=" + (key == "flow_duration_ms" ? std::string("*") : value);
                }
                trace.push_back(line);
                // Pushed together with the line above, so traceFrames[i] is the frame of trace[i].
                // Tests that measure delays rely on the two lists staying the same length.
                traceFrames.push_back(driver.FrameCount());
            });
        events->Subscribe(Corvel::UpdateEventArgs::EventId(),
                          Framework::MakeDelegate<&LaunchFlowFixture::OnUpdateEvent>(this));
        // These statics outlive a test, so they are put back here as well as in TearDown or by the
        // next SetUp. Otherwise a load finished in one test would count as done in the next.
        Corvel::AssemblyLoadFlow::ResetForTesting();
        Engine::ScriptRuntime::ResetForTesting();
        EngineFramework::GameEntry::DynamicAssemblyStopCallback = nullptr;
    }

    void TearDown() override {
        // The managers go down first, while the sink, the bridge and the device provider that
        // flows may use are still in place. The sink captures this fixture and the bridge is its
        // member, so both must be unset before the fixture is destroyed.
        Framework::FrameworkManager::Shutdown();
        Framework::Flow::FlowBase::SetDefaultGAEventSink(nullptr);
        Engine::ScriptRuntime::ResetForTesting();
        EngineFramework::GameEntry::DynamicAssemblyStopCallback = nullptr;
        Framework::Extensions::SDKAdapter::ResetForTesting();
        EngineSdkConverter::SDK::NativeInterface::Reset();
        Java::JavaBridge::SetCurrent(nullptr);
        Engine::Device::SystemInfo::SetProvider(nullptr);
        LaunchFixture::TearDown();
    }

    void OnUpdateEvent(Framework::Object*, Framework::Event::IEventArgs& e) {
        const auto& u = static_cast<const Corvel::UpdateEventArgs&>(e);
        // Indexed by the numeric value of the stage, so the order must follow UpdateStage: a stage
        // added there needs its name at the same position here.
        static const char* const names[] = {"CheckResources",   "CheckResourcesDone", "Updating",
                                            "StartGame",        "Logining",           "LoginWaitAccept",
                                            "LoginAcceptContinue", "ForceSetProgress", "LoadingResources",
                                            "ForceUpdatePanel", "UnderMaintain",      "SDKInitEnd"};
        std::string line = names[static_cast<int>(u.Stage())];
        if (u.Stage() == Corvel::UpdateStage::Updating) {
            // Bytes come first, then file counts in brackets: one of three files of 1048576 bytes
            // gives "Updating 1048576/3145728 (1/3)".
            line += " " + std::to_string(u.DownloadedSize()) + "/" + std::to_string(u.TotalDownloadSize()) + " (" +
                    std::to_string(u.DownloadedCount()) + "/" + std::to_string(u.TotalDownloadCount()) + ")";
        }
        updates.push_back(line);
    }

    // One frame of the registry, then the fake package operations and loads,
    // then the engine (which drains SDK replies and posted actions).
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The order decides when a result is seen. An SDK reply sent before a Step is drained
            // at its end, after the managers have ticked, so whatever waits for a manager's tick
            // happens in the next Step.
            driver.Step();
            helper->NextFrame();
            Frames();
        }
    }

    // Takes ownership of the flows and adds a ParkFlow to them, so a test can always switch away,
    // and an empty list is valid when ParkFlow is the first flow. The type in first must be among
    // the flows given.
    void Start(std::vector<std::unique_ptr<Framework::Flow::FlowBase>> list, const Framework::Type& first) {
        list.push_back(std::make_unique<ParkFlow>());
        flows->InitFlows(std::move(list));
        flows->StartFlow(&first);
    }

    std::string Current() const {
        auto* flow = flows->GetCurrentFlow();
        // typeid on the dereferenced pointer gives the concrete flow type, which must be
        // registered. The name comes without its namespace: "LaunchTesting.ParkFlow" reads
        // "ParkFlow".
        return flow ? std::string(Framework::TypeRegistry::Instance().Find(typeid(*flow))->Name()) : std::string("none");
    }

    // The SDK calls sent through the bridge, by method name.
    std::vector<std::string> SdkMethods() {
        std::vector<std::string> methods;
        // Taking the calls empties the bridge's record, so each use returns just the calls made
        // since the one before.
        for (const auto& call : java.TakeCalls()) methods.push_back(call.method);
        return methods;
    }

    // Reads the helper's record without clearing it, so results cover the whole test. The match is
    // on the prefix: "Update" finds both UpdatePackageVersion and UpdatePackageManifest.
    std::vector<std::string> CallsStarting(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const auto& call : helper->Calls()) {
            if (call.starts_with(prefix)) found.push_back(call);
        }
        return found;
    }

    void ServeText(const std::string& name, std::vector<std::uint8_t> bytes) {
        helper->Add(Corvel::UpdateFlow::PackageName, name,
                    Framework::SharedObject::Make(std::make_shared<Engine::TextAsset>(name, std::move(bytes))));
    }

    // Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
    // vector, not an error.
    static std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A name list written by Python's struct.pack: the count, then each
    // name's length and UTF-8 bytes; `raw` is appended as it is.
    std::vector<std::uint8_t> PackNames(const std::string& pythonNames, int count, const std::string& raw = "b''") {
        // The counter gives each call its own output file, names1, names2 and so on, while pack.py
        // is overwritten each time.
        const auto file = folder / ("names" + std::to_string(++packed));
        // The count is written as given, not taken from the names, so a test can make the two
        // disagree. The names ['b'] with count 1 give nine bytes: 01 00 00 00, 01 00 00 00, 62.
        const std::string script =
            "import struct,sys\n"
            "names=" + pythonNames + "\n"
            "data=struct.pack('<i'," + std::to_string(count) + ")\n"
            "for n in names:\n"
            "    b=n.encode('utf-8')\n"
            "    data+=struct.pack('<i',len(b))+b\n"
            "data+=" + raw + "\n"
            "open(sys.argv[1],'wb').write(data)\n";
        const auto scriptFile = folder / "pack.py";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before Python runs it.
        std::ofstream(scriptFile) << script;
        const auto result = Framework::Testing::RunCommand("/usr/bin/python3 " + scriptFile.string() + " " + file.string());
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value.
        // After a failure the caller still gets whatever the file holds.
        EXPECT_EQ(result.status, 0) << result.output;
        return ReadFile(file);
    }

    // Both managers belong to FrameworkManager and must not be used after its Shutdown in
    // TearDown.
    Framework::Flow::IFlowManager* flows = nullptr;
    Framework::Asset::IAssetManager* assets = nullptr;
    std::shared_ptr<Helper> helper;
    std::shared_ptr<Framework::Testing::FakePackageHelper> packages;
    Java::FakeJavaBridge java;
    std::vector<std::string> trace;
    std::vector<int> traceFrames;
    std::vector<std::string> updates;
    int packed = 0;
};

}  // namespace LaunchTesting
