#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/audio/IAudioManager.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/objectpool/IObjectPoolManager.h"
#include "framework/timer/ITimerManager.h"
#include "framework/utility/InterfaceSingleton.h"
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/ui/UILayerFixture.h"
#include "support/FakeAssetHelper.h"
#include "support/FramePump.h"
#include "support/ui/RecordingAudioManager.h"
#include "ui/ISceneCameraController.h"
#include "ui/IUIManager.h"
#include "ui/engine/CanvasUIHelper.h"
#include "ui/engine/UIComponent.h"
#include "ui/engine/UIEngineTypes.h"
#include "ui/engine/UINetLocker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace EngineFramework::Testing {

// The UI booted from a scene description the way the entry component does
// it: the kernel's managers (events, timers, object pools, audio, assets
// over the fake asset helper) exist, the scene loads, UIComponent::OnInit
// runs and the registry's InitDone follows. Manual clock, frames of 100 ms,
// a 1080 x 2400 screen. Templates are served from the package "main".
class BootFixture : public Engine::UI::Testing::UILayerFixture {
protected:
    // A UI root canvas scaled against the screen, its helper, a UI camera,
    // an inactive input blocker and the component with groups "Main" (0)
    // and, when asked, "NetLock" (1000).
    static std::string Scene(bool netLock = true, const std::string& uiComponentFields = "") {
        return SceneWithGroups(netLock ? R"([{"Name": "Main", "Depth": 0}, {"Name": "NetLock", "Depth": 1000}])"
                                       : R"([{"Name": "Main", "Depth": 0}])",
                               uiComponentFields);
    }
    // The same with the groups given as JSON.
    static std::string SceneWithGroups(const std::string& groups, const std::string& uiComponentFields = "") {
        return R"({"objects": [
          {"id": 1, "name": "UIRoot", "components": [
             {"id": 2, "type": "Engine.UI.RectTransform"},
             {"id": 3, "type": "Engine.UI.Canvas"},
             {"id": 4, "type": "Engine.UI.CanvasScaler", "fields": {"uiScaleMode": 1, "matchWidthOrHeight": 0}},
             {"id": 5, "type": "EngineFramework.CanvasUIHelper",
              "fields": {"Root": {"ref": 2}, "Camera": {"ref": 11}, "baseScaler": {"ref": 4},
                         "EventMask": {"ref": 6}, "mOpenWindowSound": "Ding", "mSoundEffectGroup": "UI"}}],
           "children": [{"id": 6, "name": "EventMask", "active": false,
                         "components": [{"type": "Engine.UI.RectTransform"}]}]},
          {"id": 10, "name": "UICamera", "components": [{"id": 11, "type": "Engine.Camera"}]},
          {"id": 20, "name": "Entry", "components": [
             {"type": "EngineFramework.UIComponent",
              "fields": {"mUIRoot": {"ref": 1}, "mUIGroups": )" +
               groups + uiComponentFields + R"(}}]}
        ]})";
    }

    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
        UINetLocker::ResetStatics();
        Framework::Testing::RegisterRecordingAudioManager();
        plays.clear();
        Framework::Testing::RecordingAudioManager::plays = &plays;
        using Framework::FrameworkManager;
        events = FrameworkManager::CreateManager<Framework::Event::IEventManager>();
        FrameworkManager::CreateManager<Framework::ITimerManager>();
        FrameworkManager::CreateManager<Framework::ObjectPool::IObjectPoolManager>();
        FrameworkManager::CreateManager<Framework::Audio::IAudioManager>();
        assets = FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        assetHelper = std::make_shared<Framework::Testing::FakeAssetHelper>();
        packages = std::make_shared<Framework::Testing::FakePackageHelper>();
        packages->defaultPackage = "main";
        assets->Init(assetHelper, packages, Framework::Asset::PlayMode::OfflinePlayMode, "");
        Engine::Scenes::AddSource([this](std::string_view name) -> std::optional<std::string> {
            auto it = descriptions.find(std::string(name));
            if (it == descriptions.end()) return std::nullopt;
            return it->second;
        });
    }
    void TearDown() override {
        Framework::FrameworkManager::Shutdown();
        Engine::Reset();
        UINetLocker::ResetStatics();
        Framework::Utility::ClearInterfaceSingleton<Framework::UI::ISceneCameraController>();
        Framework::Testing::RecordingAudioManager::plays = nullptr;
        UILayerFixture::TearDown();
    }

    // Loads the description, runs the component's OnInit with `before`
    // applied to it first, then the registry's InitDone.
    template <class F>
    void Boot(const std::string& description, F&& before) {
        descriptions["Boot"] = description;
        Engine::Scenes::LoadScene("Boot");
        pump.Step();
        component = Engine::FindComponent<UIComponent>();
        ASSERT_NE(component, nullptr);
        before(*component);
        component->OnInit();
        Framework::FrameworkManager::InitDone();
        ui = Framework::FrameworkManager::GetManager<Framework::UI::IUIManager>();
        canvasHelper = dynamic_cast<CanvasUIHelper*>(ui->GetUIHelper());
    }
    void Boot(const std::string& description) {
        Boot(description, [](UIComponent&) {});
    }

    // A template with a rectangle and a T, served as `asset`.
    template <class T>
    Engine::SceneObject& Template(const std::string& asset) {
        Engine::SceneObject& object = Engine::SceneObject::CreateTemplate(asset);
        object.AddComponent<Engine::UI::RectTransform>();
        object.AddComponent<T>();
        Serve(asset, object);
        return object;
    }
    void Serve(const std::string& asset, Engine::SceneObject& object) {
        assetHelper->Add("main", asset,
                         Framework::SharedObject::Make(std::shared_ptr<Engine::SceneObject>(&object, [](auto*) {})));
        packages->packageOfAsset[asset] = "main";
    }

    std::map<std::string, std::string> descriptions;
    Framework::Event::IEventManager* events = nullptr;
    Framework::Asset::IAssetManager* assets = nullptr;
    Framework::UI::IUIManager* ui = nullptr;
    UIComponent* component = nullptr;
    CanvasUIHelper* canvasHelper = nullptr;
    std::shared_ptr<Framework::Testing::FakeAssetHelper> assetHelper;
    std::shared_ptr<Framework::Testing::FakePackageHelper> packages;
    std::vector<std::string> plays;
    Framework::Testing::FramePump pump{clock, std::chrono::milliseconds(100)};
};

}  // namespace EngineFramework::Testing
