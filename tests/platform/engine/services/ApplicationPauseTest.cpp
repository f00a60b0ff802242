/*
 * Behaviours are told when the application pauses or resumes, and these checks establish who is
 * told and how often. A listener records each value it receives and can be made to throw, so one
 * test covers delivery, skipping and failure together.
 */
#include "platform/engine/services/app/Application.h"

#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/SceneObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace Engine {
namespace {

using ::testing::ElementsAre;

class PauseListener : public Behaviour {
public:
    std::vector<bool> told;
    bool fail = false;

protected:
    void OnApplicationPause(bool paused) override {
        // Recorded before the throw, so a failing listener still shows that it was called.
        told.push_back(paused);
        if (fail) throw std::runtime_error("listener failed");
    }
};

class ApplicationPauseTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        static const bool registered = [] {
            Framework::RegisterType<PauseListener, Behaviour>("Engine.ApplicationPauseTest.PauseListener");
            return true;
        }();
        (void)registered;
    }
    void TearDown() override {
        // The paused state belongs to the whole application and would otherwise carry over into
        // the next test.
        Application::SetPaused(false);
        EngineFixture::TearDown();
    }
};

TEST_F(ApplicationPauseTest, ActiveEnabledBehavioursHearEachChange) {
    auto& failing = SceneObject::Create("failing").AddComponent<PauseListener>();
    failing.fail = true;
    auto& listening = SceneObject::Create("listening").AddComponent<PauseListener>();
    auto& disabled = SceneObject::Create("disabled").AddComponent<PauseListener>();
    // A listener can be silent for two reasons, tested apart: its own component is disabled, or
    // the object carrying it is inactive.
    disabled.SetEnabled(false);
    auto& sleeping = SceneObject::Create("sleeping").AddComponent<PauseListener>();
    sleeping.GetSceneObject().SetActive(false);

    Application::SetPaused(true);
    // Repeating the current state is no change, so the listeners record true only once.
    Application::SetPaused(true);
    EXPECT_TRUE(Application::IsPaused());
    Application::SetPaused(false);
    EXPECT_THAT(listening.told, ElementsAre(true, false));
    EXPECT_THAT(failing.told, ElementsAre(true, false));
    EXPECT_TRUE(disabled.told.empty());
    EXPECT_TRUE(sleeping.told.empty());
    // The failing listener threw once on pausing and once on resuming.
    EXPECT_EQ(console.size(), 2u);  // each failure reported
}

}  // namespace
}  // namespace Engine
