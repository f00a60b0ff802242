/*
 * Builds a working UI manager before each test and takes it down afterwards. A test adds window
 * templates to the fake asset helper, opens windows through the manager, and then reads the
 * outcome from the groups, the shared trace or the crash reporter's breadcrumbs. Helper calls,
 * window hooks and event handlers append to the same trace, so a test can check the order between
 * them.
 */
#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/objectpool/IObjectPoolManager.h"
#include "framework/reference/ReferencePool.h"
#include "platform/engine/EngineFixture.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/adapter/SDKAdapter.h"
#include "sdk/operations/NativeInterface.h"
#include "support/FakeAssetHelper.h"
#include "support/ui/FakeUIHelper.h"
#include "support/ui/FakeUIWindow.h"
#include "ui/IUIManager.h"
#include "ui/OpenWindowInfo.h"
#include "ui/UIManager.h"
#include "ui/UITypes.h"
#include "ui/events/CloseWindowEventArgs.h"
#include "ui/events/OpenWindowEventArgs.h"
#include "ui/events/WindowBgMaskEventArgs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Framework::UI::Testing {

using Framework::Testing::CountingGroupHelper;
using Framework::Testing::DataOutcome;
using Framework::Testing::FakeAssetHelper;
using Framework::Testing::FakeCompletion;
using Framework::Testing::FakePackageHelper;
using Framework::Testing::FakeUIHelper;
using Framework::Testing::FakeUIWindow;
using Framework::Testing::FakeWindowTemplate;
using Framework::Testing::OtherFakeUIWindow;
using Framework::Testing::WindowFlags;

// The kernel's real event, object-pool and asset managers under the UI
// manager, the fake UI helper over the fake asset helper, the crash reporter
// on the fake Java bridge, and one trace of helper calls, window hooks and
// UI events. Groups: "Main" (depth 0) and "Top" (depth 10).
class UIFixture : public EngineTest::EngineFixture {
protected:
    // May run more than once on one fixture object: a test that goes through a table of cases
    // calls TearDown and SetUp between them.
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterUITypes();
        ::EngineSdkConverter::SDK::RegisterSdkTypes();
        // Type registration lasts for the whole process while SetUp runs for each test, hence the
        // static guard.
        static const bool registered = [] {
            RegisterType<FakeUIWindow, Object, IUIWindow>("Framework.Testing.FakeUIWindow");
            RegisterType<OtherFakeUIWindow, FakeUIWindow>("Framework.Testing.OtherFakeUIWindow");
            RegisterType<FakeWindowTemplate, Object>("Framework.Testing.FakeWindowTemplate");
            return true;
        }();
        (void)registered;
        // The fake bridge has to be current before the SDK starts, so that the startup calls reach
        // it.
        Java::JavaBridge::SetCurrent(&java);
        ::EngineSdkConverter::SDK::JavaMessageRoute::Connect(java);
        ::EngineSdkConverter::SDK::NativeInterface::Reset();
        // The adapter's state is static and would otherwise carry over from the test before.
        Extensions::SDKAdapter::ResetForTesting();
        ::EngineSdkConverter::SDK::NativeInterface::Init();
        Extensions::SDKAdapter::InitCrashlytics();
        Extensions::SDKAdapter::OnFirebaseInitialized(true);
        // Throws away the calls made during startup, so the first Breadcrumbs call returns lines
        // from the test alone.
        java.TakeCalls();

        events = FrameworkManager::CreateManager<Event::IEventManager>();
        FrameworkManager::CreateManager<ObjectPool::IObjectPoolManager>();
        assets = FrameworkManager::CreateManager<Asset::IAssetManager>();
        assetHelper = std::make_shared<FakeAssetHelper>();
        packageHelper = std::make_shared<FakePackageHelper>();
        assets->Init(assetHelper, packageHelper, Asset::PlayMode::OfflinePlayMode, "");
        ui = FrameworkManager::CreateManager<IUIManager>();
        // Null if the registry made some other class; UIManagerTest asserts that it did not.
        manager = dynamic_cast<UIManager*>(ui);
        FrameworkManager::InitDone();
        helper = std::make_unique<FakeUIHelper>(assets, &trace);
        // The manager gets a raw pointer and the fixture stays the owner, as with the two group
        // helpers below.
        ui->SetUIHelper(helper.get());
        ui->AddGroup("Main", 0, &mainHelper);
        ui->AddGroup("Top", 10, &topHelper);
        events->Subscribe(OpenWindowEventArgs::EventId(), MakeDelegate<&UIFixture::OnOpenEvent>(this));
        events->Subscribe(CloseWindowEventArgs::EventId(), MakeDelegate<&UIFixture::OnCloseEvent>(this));
        events->Subscribe(WindowBgMaskEventArgs::EventId(), MakeDelegate<&UIFixture::OnBgMaskEvent>(this));
    }

    void TearDown() override {
        // Shutdown still releases windows and calls the helpers, so it has to run before the
        // helper is reset. A test may have shut down already, which makes this the second call.
        FrameworkManager::Shutdown();
        helper.reset();
        Extensions::SDKAdapter::ResetForTesting();
        ::EngineSdkConverter::SDK::NativeInterface::Reset();
        // The bridge pointer is static and refers to a member of this fixture, so it must not
        // outlive it.
        Java::JavaBridge::SetCurrent(nullptr);
        EngineFixture::TearDown();
    }

    // A template of the package "main".
    void Template(const std::string& asset, WindowFlags flags = {}, const std::string& package = "main") {
        auto templ = std::make_shared<FakeWindowTemplate>();
        templ->flags = flags;
        assetHelper->Add(package, asset, SharedObject::Make(templ));
        // Lets an open that names only the asset find its package. The key is the asset alone, so
        // a later template with the same asset name in another package replaces the entry.
        packageHelper->packageOfAsset[asset] = package;
    }
    void BrokenTemplate(const std::string& asset) {
        auto templ = std::make_shared<FakeWindowTemplate>();
        // The asset loads normally and the failure comes only when the helper is asked for a
        // window. No package entry is added, so open it with the package named.
        templ->makesNoWindow = true;
        assetHelper->Add("main", asset, SharedObject::Make(templ));
    }

    int Open(const std::string& asset, const std::string& group = "Main", bool closeOthers = false) {
        // Gives the request's id, or -1 when the request is refused. An accepted request keeps its
        // id even if its load fails later.
        return ui->OpenWindow<FakeUIWindow>("main", asset, group, closeOthers);
    }

    // The breadcrumbs left since the last call.
    std::vector<std::string> Breadcrumbs() {
        std::vector<std::string> lines;
        // Taking the calls empties the bridge, so calls of other methods are dropped here as well.
        for (const auto& call : java.TakeCalls()) {
            if (call.method != "reportFirebaseCrashLog" || call.args.empty() || !call.args[0].Text()) continue;
            // The first argument is JSON text, and only its "message" field is compared.
            lines.push_back(nlohmann::json::parse(*call.args[0].Text())["message"].get<std::string>());
        }
        return lines;
    }

    // Records of that type the reference pool has handed out and not taken back.
    template <class T>
    static int InUse() {
        for (const ReferenceCollection* c : ReferencePool::Pools()) {
            // Types are compared by address, since TypeOf yields one object per type. With no pool
            // for the type yet, the count is 0.
            if (&c->ReferenceType() == &TypeOf<T>()) return c->UsingReferenceCount();
        }
        return 0;
    }

    // Empties the vector but keeps the same object, so the pointers to it held by the helper and
    // the windows stay valid.
    std::vector<std::string> TakeTrace() { return std::exchange(trace, {}); }

    void OnOpenEvent(Object* sender, Event::IEventArgs& e) {
        EXPECT_EQ(sender, manager);
        // The cast relies on the subscription: this handler is bound to the open event's id alone.
        // The window is still in use here and has its id.
        auto* window = static_cast<OpenWindowEventArgs&>(e).Window();
        trace.push_back("event open " + window->AssetName() + "#" + std::to_string(window->Id()));
    }
    void OnCloseEvent(Object*, Event::IEventArgs& e) {
        auto& close = static_cast<CloseWindowEventArgs&>(e);
        // Built from the event's own names and id, so no window has to exist any more.
        trace.push_back("event close " + close.AssetName() + "#" + std::to_string(close.WindowId()));
    }
    void OnBgMaskEvent(Object*, Event::IEventArgs&) { trace.push_back("event bgmask"); }

    Java::FakeJavaBridge java;
    Event::IEventManager* events = nullptr;
    Asset::IAssetManager* assets = nullptr;
    std::shared_ptr<FakeAssetHelper> assetHelper;
    std::shared_ptr<FakePackageHelper> packageHelper;
    IUIManager* ui = nullptr;
    UIManager* manager = nullptr;
    std::unique_ptr<FakeUIHelper> helper;
    CountingGroupHelper mainHelper;
    CountingGroupHelper topHelper;
    // Declared after the helper and so destroyed before it; TearDown resets the helper first for
    // that reason.
    std::vector<std::string> trace;
};

}  // namespace Framework::UI::Testing
