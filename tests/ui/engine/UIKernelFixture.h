#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/audio/IAudioManager.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/objectpool/IObjectPoolManager.h"
#include "framework/timer/ITimerManager.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Animation.h"
#include "platform/ui/UILayerFixture.h"
#include "support/FakeAssetHelper.h"
#include "support/FramePump.h"
#include "support/ui/RecordingAudioManager.h"
#include "ui/IUIManager.h"
#include "ui/engine/UIEngineTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace EngineFramework::Testing {

// The kernel's managers the UI runs on: events, timers, object pools, the
// recording audio manager and assets over the fake asset helper, with
// templates of the package "main". Manual clock, frames of 100 ms, a
// 1080 x 2400 screen. The UI manager is the derived fixture's to make.
class UIKernelFixture : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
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
    }
    void TearDown() override {
        Framework::FrameworkManager::Shutdown();
        Engine::Reset();
        AfterReset();
        Framework::Testing::RecordingAudioManager::plays = nullptr;
        UILayerFixture::TearDown();
    }
    // What the derived fixture clears once the managers and the engine are
    // gone.
    virtual void AfterReset() {}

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
    std::shared_ptr<Framework::Testing::FakeAssetHelper> assetHelper;
    std::shared_ptr<Framework::Testing::FakePackageHelper> packages;
    std::vector<std::string> plays;
    Framework::Testing::FramePump pump{clock, std::chrono::milliseconds(100)};
};

}  // namespace EngineFramework::Testing
