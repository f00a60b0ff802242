/*
 * Checks how render settings follow a stack of scene templates and how snapshots of those settings
 * are taken and written back. Switching a template on puts its snapshot and controller in force;
 * switching the top one off hands over to an active template beneath, or to the settings captured
 * from the scene. The stack, the settings and the quit flag are global, so the scene's fog and sky
 * have to be in place before the first call that makes the stack. The last two tests need no
 * fixture and work on snapshots directly.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/app/Application.h"
#include "render/scene/SceneFixture.h"
#include "render/settings/RenderSettingsStack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Extension::SceneBake {
namespace {

using Corvel::SceneRenderer::CRScene;
using Engine::Rendering::RenderSettings;
using Engine::Rendering::SphericalHarmonicsL2;

class RenderSettingsStackTest : public Corvel::SceneRenderer::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        RenderSettings::Reset();
        RenderSettingsStack::s_appQuit = false;
        // The scene's own settings, captured when the stack is made.
        RenderSettings::SetFogColor(sceneFog);
        RenderSettings::SetSkybox(sceneSky);
    }
    void TearDown() override {
        // The quit flag is cleared after the engine reset, so a value set while objects are torn
        // down does not reach the next test.
        Engine::Reset();
        RenderSettingsStack::s_appQuit = false;
        Engine::Application::Reset();
        RenderSettings::Reset();
        SceneFixture::TearDown();
    }

    // A template root with its scene controller, switched off until enabled.
    SceneTemplateBehaviour& NewTemplate(const std::string& name, Engine::Color fog) {
        CRScene& scene = NewScene(name);
        auto& behaviour = scene.GetSceneObject().AddComponent<SceneTemplateBehaviour>();
        behaviour.renderSnapShot.fogColor = fog;
        behaviour.renderSnapShot.skybox = std::make_shared<Engine::Material>(name + "Sky", "Skybox");
        return behaviour;
    }
    // SCENEComponent must already be filled when this is called, which the first test asserts
    // right after On.
    static CRScene& Controller(SceneTemplateBehaviour& t) { return *t.SCENEComponent.Get(); }
    static void On(SceneTemplateBehaviour& t) { t.GetSceneObject().SetActive(true); }
    static void Off(SceneTemplateBehaviour& t) { t.GetSceneObject().SetActive(false); }
    // Instance returns null once the application has quit and the stack object is gone, so the
    // depth may be read only before that point.
    static std::size_t Depth() { return RenderSettingsStack::Instance()->m_Template_Stk.size(); }

    const Engine::Color sceneFog{0.1f, 0.2f, 0.3f, 1};
    const std::shared_ptr<Engine::Material> sceneSky = std::make_shared<Engine::Material>("SceneSky", "Skybox");
    const Engine::Color fogA{1, 0, 0, 1};
    const Engine::Color fogB{0, 1, 0, 1};
};

TEST_F(RenderSettingsStackTest, TheTopTemplateOwnsTheSettingsAndItsController) {
    SceneTemplateBehaviour& a = NewTemplate("A", fogA);
    SceneTemplateBehaviour& b = NewTemplate("B", fogB);
    On(a);
    ASSERT_TRUE(a.SCENEComponent);
    EXPECT_TRUE(a.isTopOnStack());
    EXPECT_EQ(RenderSettings::FogColor(), fogA);
    EXPECT_TRUE(Controller(a).Enabled());
    EXPECT_NE(Engine::SceneObject::Find("RenderSettingsStack"), nullptr);

    // A -> B: A's controller goes off, B's settings and controller come in.
    On(b);
    EXPECT_FALSE(Controller(a).Enabled());
    EXPECT_TRUE(Controller(b).Enabled());
    EXPECT_EQ(RenderSettings::FogColor(), fogB);
    EXPECT_EQ(RenderSettings::Skybox(), b.renderSnapShot.skybox);
    EXPECT_TRUE(b.isTopOnStack());

    // B off: A is on top again with its settings.
    Off(b);
    EXPECT_TRUE(a.isTopOnStack());
    EXPECT_TRUE(Controller(a).Enabled());
    EXPECT_FALSE(Controller(b).Enabled());
    EXPECT_EQ(RenderSettings::FogColor(), fogA);
    EXPECT_EQ(Depth(), 1u);
}

TEST_F(RenderSettingsStackTest, ATemplateBelowTheTopStaysUntilTheTopIsCleared) {
    SceneTemplateBehaviour& a = NewTemplate("A", fogA);
    SceneTemplateBehaviour& b = NewTemplate("B", fogB);
    On(a);
    On(b);
    Off(a);  // not on top: left in place
    EXPECT_EQ(Depth(), 2u);
    EXPECT_TRUE(b.isTopOnStack());
    EXPECT_EQ(RenderSettings::FogColor(), fogB);

    // Clearing B discards A, no longer active; the scene's capture returns
    // after the asset references were dropped.
    RenderSettings::ClearWriteLog();
    Off(b);
    EXPECT_EQ(Depth(), 0u);
    EXPECT_EQ(RenderSettings::FogColor(), sceneFog);
    EXPECT_EQ(RenderSettings::Skybox(), sceneSky);
    const auto& writes = RenderSettings::WriteLog();
    ASSERT_GE(writes.size(), 4u);
    // The first three writes drop the references to assets; the second skybox begins the restoring
    // of the scene's capture, whose order starts with skybox.
    EXPECT_THAT(std::vector<std::string>(writes.begin(), writes.begin() + 4),
                testing::ElementsAre("skybox", "sun", "customReflection", "skybox"));
}

TEST_F(RenderSettingsStackTest, ADestroyedTopIsSkippedSilently) {
    SceneTemplateBehaviour& a = NewTemplate("A", fogA);
    SceneTemplateBehaviour& b = NewTemplate("B", fogB);
    // With this off the test applies B by hand, and B is still on the stack when its object is
    // destroyed.
    b.m_AutoApplyClear = false;
    On(a);
    On(b);
    b.Apply();
    EXPECT_TRUE(b.isTopOnStack());
    console.clear();
    Engine::Destroy(&b.GetSceneObject());
    Frames();
    RenderSettingsStack& stack = *RenderSettingsStack::Instance();
    // The top is asked for first, and the count read after it no longer includes B.
    EXPECT_EQ(stack.topOnStack(), &a);
    EXPECT_EQ(stack.m_Template_Stk.size(), 1u);
    EXPECT_TRUE(console.empty());
    stack.Apply(nullptr);
    stack.Clear(nullptr);
    EXPECT_EQ(stack.m_Template_Stk.size(), 1u);
}

TEST_F(RenderSettingsStackTest, AfterQuitNothingChangesAndNoStackIsMade) {
    SceneTemplateBehaviour& a = NewTemplate("A", fogA);
    On(a);
    Engine::Application::Quit();
    EXPECT_TRUE(RenderSettingsStack::s_appQuit);
    // After quitting, switching off neither pops the entry nor restores the scene, so the fog is
    // still fogA.
    Off(a);
    EXPECT_EQ(Depth(), 1u);
    EXPECT_EQ(RenderSettings::FogColor(), fogA);

    Engine::Destroy(Engine::SceneObject::Find("RenderSettingsStack"));
    Frames();
    // Before quitting this call would make a new stack; now it returns null, and isTopOnStack has
    // to cope with that.
    EXPECT_EQ(RenderSettingsStack::Instance(), nullptr);
    EXPECT_EQ(Engine::SceneObject::Find("RenderSettingsStack"), nullptr);
    EXPECT_FALSE(a.isTopOnStack());
}

TEST_F(RenderSettingsStackTest, ScenesAreCapturedOnceByNameAndForgottenWhenUnloaded) {
    // Known names resolve to a scene without objects, so loading one brings in nothing that could
    // write settings; nullopt reports an unknown name.
    Engine::Scenes::AddSource([](std::string_view name) -> std::optional<std::string> {
        if (name == "Map" || name == "Battle") return std::string(R"({"objects": []})");
        return std::nullopt;
    });
    RenderSettingsStack& stack = *RenderSettingsStack::Instance();
    SettingsSnapShot captured;
    ASSERT_TRUE(stack.TryGetSceneSnapshot(Engine::Scenes::GetActiveScene().Name(), captured));
    EXPECT_EQ(captured.fogColor, sceneFog);

    // fogA is current both while Map loads and when it first becomes active, so that is the colour
    // its capture holds.
    RenderSettings::SetFogColor(fogA);
    Engine::Scenes::LoadScene("Map", Engine::LoadSceneMode::Additive);
    Frames();
    const Engine::Scene map = Engine::Scenes::GetSceneByName("Map");
    ASSERT_TRUE(Engine::Scenes::SetActiveScene(map));
    ASSERT_TRUE(stack.TryGetSceneSnapshot("Map", captured));
    EXPECT_EQ(captured.fogColor, fogA);

    // Coming back keeps the first capture.
    RenderSettings::SetFogColor(fogB);
    const Engine::Scene first = Engine::Scenes::LoadedScenes().front();
    Engine::Scenes::SetActiveScene(first);
    Engine::Scenes::SetActiveScene(map);
    ASSERT_TRUE(stack.TryGetSceneSnapshot("Map", captured));
    EXPECT_EQ(captured.fogColor, fogA);
    // An explicit update replaces the capture of the active scene, here Map, so fogA becomes fogB.
    stack.UpdateSceneSnapshot();
    ASSERT_TRUE(stack.TryGetSceneSnapshot("Map", captured));
    EXPECT_EQ(captured.fogColor, fogB);

    // Map is made inactive before it is unloaded, and the frames run after the request let the
    // asynchronous unload finish.
    Engine::Scenes::SetActiveScene(first);
    Engine::Scenes::UnloadSceneAsync(map);
    Frames();
    EXPECT_FALSE(stack.TryGetSceneSnapshot("Map", captured));
}

TEST(SettingsSnapShotTest, SphericalHarmonicsPackAsChannelTimesNinePlusCoefficient) {
    SphericalHarmonicsL2 sh;
    for (int c = 0; c < 3; ++c) {
        // Hundreds give the channel and units the coefficient, so a wrong layout shows up: index
        // 17 is 1 * 9 + 8 and must hold 108, whereas channels interleaved by coefficient would put
        // 205 there.
        for (int k = 0; k < 9; ++k) sh(c, k) = static_cast<float>(c * 100 + k);
    }
    const std::vector<float> packed = SettingsSnapShot::SphericalHarmonicsToFloatArray(sh);
    ASSERT_EQ(packed.size(), 27u);
    struct Case {
        int index;
        float value;
    };
    for (const Case& c : {Case{0, 0}, Case{8, 8}, Case{9, 100}, Case{17, 108}, Case{18, 200}, Case{26, 208}})
        EXPECT_EQ(packed[c.index], c.value) << c.index;
    EXPECT_EQ(SettingsSnapShot::FloatArrayToSphericalHarmonics(packed), sh);

    // Ten values fill channel 0 and the first coefficient of channel 1, as index 9 is 1 * 9 + 0;
    // the coefficients with no value read as 0.
    const SphericalHarmonicsL2 partial = SettingsSnapShot::FloatArrayToSphericalHarmonics({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(partial(1, 0), 10);
    EXPECT_EQ(partial(1, 1), 0);
    EXPECT_EQ(partial(2, 8), 0);
}

TEST(SettingsSnapShotTest, ApplyWritesEverySettingInItsOrder) {
    RenderSettings::Reset();
    SettingsSnapShot s = SettingsSnapShot::CreateWithActiveScene();
    s.fogDensity = 0.25f;
    s.reflectionBounces = 3;
    SettingsSnapShot::ApplyToActiveScene(s);
    // ElementsAre matches the whole log, so taking the snapshot must have written nothing and
    // applying it must write each setting once.
    EXPECT_THAT(RenderSettings::WriteLog(),
                testing::ElementsAre("skybox", "ambientIntensity", "ambientSkyColor", "ambientEquatorColor",
                                     "ambientGroundColor", "ambientLight", "ambientProbe", "ambientMode", "fog",
                                     "fogStartDistance", "fogEndDistance", "fogMode", "fogColor", "fogDensity",
                                     "subtractiveShadowColor", "sun", "reflectionBounces", "customReflection",
                                     "reflectionIntensity", "haloStrength", "flareStrength", "flareFadeSpeed",
                                     "defaultReflectionMode", "defaultReflectionResolution"));
    EXPECT_EQ(RenderSettings::FogDensity(), 0.25f);
    EXPECT_EQ(RenderSettings::ReflectionBounces(), 3);
    RenderSettings::Reset();
}

}  // namespace
}  // namespace Extension::SceneBake
