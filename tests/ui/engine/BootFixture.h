#pragma once

#include "framework/module/FrameworkManager.h"
#include "framework/utility/InterfaceSingleton.h"
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Scenes.h"
#include "ui/ISceneCameraController.h"
#include "ui/IUIManager.h"
#include "ui/engine/CanvasUIHelper.h"
#include "ui/engine/UIComponent.h"
#include "ui/engine/UIKernelFixture.h"
#include "ui/engine/UINetLocker.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace EngineFramework::Testing {

// The UI booted from a scene description the way the entry component does
// it: over the kernel's managers the scene loads, UIComponent::OnInit runs
// and the registry's InitDone follows.
class BootFixture : public UIKernelFixture {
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
        UIKernelFixture::SetUp();
        UINetLocker::ResetStatics();
        Engine::Scenes::AddSource([this](std::string_view name) -> std::optional<std::string> {
            auto it = descriptions.find(std::string(name));
            if (it == descriptions.end()) return std::nullopt;
            return it->second;
        });
    }
    void AfterReset() override {
        UINetLocker::ResetStatics();
        Framework::Utility::ClearInterfaceSingleton<Framework::UI::ISceneCameraController>();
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

    std::map<std::string, std::string> descriptions;
    UIComponent* component = nullptr;
    CanvasUIHelper* canvasHelper = nullptr;
};

}  // namespace EngineFramework::Testing
