#pragma once

// The engine host with the launch library's types, the JSON helper, the
// event manager and the update screen's built-in texts from the folder the
// client ships.
#include "engine/EngineHostFixture.h"
#include "engine/json/JsonHelpers.h"
#include "framework/event/IEventManager.h"
#include "framework/utility/Json.h"
#include "launch/LaunchTypes.h"
#include "launch/text/InLoadingLanguageHelper.h"
#include "platform/engine/services/storage/BuiltinResources.h"

#include "support/FrameDriver.h"
#include "support/RecordingLogHelper.h"

namespace LaunchTesting {

class LaunchFixture : public EngineHostTest::EngineHostFixture {
protected:
    void SetUp() override {
        EngineHostFixture::SetUp();
        Corvel::RegisterLaunchTypes();
        Framework::Utility::Json::SetJsonHelper(std::make_shared<EngineFramework::DefaultJsonHelper>());
        Engine::BuiltinResources::SetRoot(CORVEL_CLIENT_RESOURCES);
        events = Framework::FrameworkManager::CreateManager<Framework::Event::IEventManager>();
        CreateManagers();
        Framework::FrameworkManager::InitDone();
    }

    // Further managers, made before the registry's start-up ends.
    virtual void CreateManagers() {}

    void TearDown() override {
        Corvel::InLoadingLanguageHelper::Clear();
        Engine::BuiltinResources::SetRoot({});
        Framework::Utility::Json::SetJsonHelper(nullptr);
        EngineHostFixture::TearDown();
    }

    // The registry's tick, which delivers what was published, then an engine frame.
    void Frame() {
        driver.Step();
        Frames();
    }

    Framework::Event::IEventManager* events = nullptr;
    Framework::Testing::FrameDriver driver{0.1f};
    Framework::Testing::ScopedRecordingLog recording;
};

}  // namespace LaunchTesting
