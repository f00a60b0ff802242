#pragma once

#include "engine/EngineFrameworkTypes.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/storage/DevicePreferences.h"
#include "platform/engine/services/app/LoadTimeHooks.h"
#include "support/TempFolder.h"

namespace EngineHostTest {

// A fresh engine whose application lives in a temporary folder, with its
// device preferences there, and an empty registry. The load-time hooks are
// dropped: they are tested in processes of their own.
class EngineHostFixture : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EngineFramework::RegisterEngineFrameworkTypes();
        Engine::LoadTimeHooks::Reset();
        Engine::ApplicationInfo info;
        info.identifier = "com.corvel.test";
        info.version = "3.2.1";
        info.dataPath = (folder / "data").string();
        info.persistentDataPath = (folder / "persistent").string();
        info.streamingAssetsPath = (folder / "streaming").string();
        info.temporaryCachePath = (folder / "cache").string();
        info.systemLanguage = Engine::SystemLanguage::German;
        Engine::Application::Configure(info);
        Engine::DevicePreferences::Open(PreferencesFile());
    }

    void TearDown() override {
        Framework::FrameworkManager::Shutdown();
        EngineFixture::TearDown();
    }

    std::filesystem::path PreferencesFile() const { return folder / "preferences.json"; }

    Testing::TempFolder folder;
};

}  // namespace EngineHostTest
