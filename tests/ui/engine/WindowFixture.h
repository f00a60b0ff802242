#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/audio/IAudioManager.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/objectpool/IObjectPoolManager.h"
#include "framework/timer/ITimerManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/UILayerFixture.h"
#include "support/FakeAssetHelper.h"
#include "support/FramePump.h"
#include "support/ui/RecordingAudioManager.h"
#include "support/ui/TemplateUIHelper.h"
#include "ui/IUIManager.h"
#include "ui/UIManager.h"
#include "ui/engine/UIEngineTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace EngineFramework::Testing {

// Windows and widgets on the real managers (events, timers, object pools,
// assets over the fake asset helper, the UI manager with the template UI
// helper, the recording audio manager) on the manual clock, frames of
// 100 ms. Group "Main" at depth 0. Templates are scene-object templates of
// the package "main".
class WindowFixture : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
        Framework::Testing::RegisterRecordingAudioManager();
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
        ui = FrameworkManager::CreateManager<Framework::UI::IUIManager>();
        manager = dynamic_cast<Framework::UI::UIManager*>(ui);
        FrameworkManager::InitDone();
        helper = std::make_unique<Framework::Testing::TemplateUIHelper>(assets, &trace);
        ui->SetUIHelper(helper.get());
        ui->AddGroup("Main", 0, &groupHelper);
    }
    void TearDown() override {
        Framework::FrameworkManager::Shutdown();
        Engine::Reset();
        helper.reset();
        Framework::Testing::RecordingAudioManager::plays = nullptr;
        UILayerFixture::TearDown();
    }

    // A template carrying a T, with clips of those names and lengths.
    template <class T>
    Engine::SceneObject& Template(const std::string& asset, std::vector<std::pair<std::string, float>> clips = {}) {
        Engine::SceneObject& object = Engine::SceneObject::CreateTemplate(asset);
        object.AddComponent<Engine::UI::RectTransform>();
        if (!clips.empty()) {
            auto& animation = object.AddComponent<Engine::UI::Animation>();
            for (auto& [name, length] : clips) animation.AddClip(name, length);
        }
        object.AddComponent<T>();
        Serve(asset, object);
        return object;
    }
    void Serve(const std::string& asset, Engine::SceneObject& object) {
        assetHelper->Add("main", asset,
                         Framework::SharedObject::Make(std::shared_ptr<Engine::SceneObject>(&object, [](auto*) {})));
        packages->packageOfAsset[asset] = "main";
    }

    Framework::Event::IEventManager* events = nullptr;
    Framework::Asset::IAssetManager* assets = nullptr;
    Framework::UI::IUIManager* ui = nullptr;
    Framework::UI::UIManager* manager = nullptr;
    std::shared_ptr<Framework::Testing::FakeAssetHelper> assetHelper;
    std::shared_ptr<Framework::Testing::FakePackageHelper> packages;
    std::unique_ptr<Framework::Testing::TemplateUIHelper> helper;
    Framework::Testing::CountingGroupHelper groupHelper;
    std::vector<std::string> trace;
    std::vector<std::string> plays;
    Framework::Testing::FramePump pump{clock, std::chrono::milliseconds(100)};
};

}  // namespace EngineFramework::Testing
