/*
 * Checks the components that set post-processing and material effects. PostLOD brings its records
 * to a list of four, then on a frame with CRScene::lodDirty set copies the record chosen by
 * CRScene::postLevel into the bloom, vignette and screen effect of its volume. MaterialEffectCtrl
 * writes straight to the materials handed to it, and ScreenEffectData writes animation colours
 * into the effect on the main camera's volume stack.
 */
#include "platform/render/Bloom.h"
#include "platform/render/Vignette.h"
#include "platform/render/Volume.h"
#include "render/pipeline/post/ScreenEffect.h"
#include "render/post/PostLOD.h"
#include "render/scene/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvel::SceneRenderer {
namespace {

using RenderPipelineExtensions::OptBloomMode;
using Q = PostLOD::QualitySetting;

// Flattens the records into tuples, which compare field by field and can be matched as a list. The
// order is bloom on, bloom mode, scatter, screen effect on, vignette on.
std::vector<std::tuple<bool, OptBloomMode, float, bool, bool>> Rows(const PostLOD& lod) {
    std::vector<std::tuple<bool, OptBloomMode, float, bool, bool>> rows;
    for (const Q& q : lod.m_QualitySettings)
        rows.emplace_back(q.m_BloomEnable, q.m_OptBloomMode, q.m_BloomScatter, q.m_OtherScreenEffectEnable,
                          q.m_VignetteEnable);
    return rows;
}

class PostLODTest : public Testing::SceneFixture {};

TEST_F(PostLODTest, CheckMigratesAuthoredRecordsToFourAtTheCurrentVersion) {
    using R = std::tuple<bool, OptBloomMode, float, bool, bool>;
    PostLOD& lod = Engine::SceneObject::Create("post").AddComponent<PostLOD>();
    lod.m_QualitySettings = {Q{false, OptBloomMode::None, 0, true, false}, Q{}};
    lod.version = 0;
    // Version 0 is older than the current 2, so the authored records are not kept: both are
    // replaced and the list is filled up to four defaults.
    lod.Check();
    EXPECT_EQ(lod.version, 2);
    EXPECT_THAT(Rows(lod), ::testing::ElementsAre(R{true, OptBloomMode::Opt_Blit_12, 0.9f, false, true},
                                                  R{true, OptBloomMode::Opt_Blit_8, 0.8f, false, true},
                                                  R{false, OptBloomMode::None, 0, false, true},
                                                  R{false, OptBloomMode::None, 0, false, false}));
    const auto once = Rows(lod);
    lod.Check();
    EXPECT_EQ(Rows(lod), once);

    std::vector<Q> six;
    // Already at version 2, so only the length is corrected: the first four of six stay, with
    // scatter 0.3 at index 3 and the screen effect still on, which a migration would have turned
    // off.
    for (int i = 0; i < 6; ++i) six.push_back(Q{i % 2 == 0, OptBloomMode::Opt_Blit_13, 0.1f * i, true, true});
    lod.m_QualitySettings = six;
    lod.version = 2;
    lod.Check();
    ASSERT_EQ(lod.m_QualitySettings.size(), 4u);
    EXPECT_EQ(lod.m_QualitySettings[3].m_BloomScatter, six[3].m_BloomScatter);
    EXPECT_TRUE(lod.m_QualitySettings[0].m_OtherScreenEffectEnable);
    lod.version = 4;
    const auto kept = Rows(lod);
    lod.Check();
    EXPECT_EQ(Rows(lod), kept);
}

TEST_F(PostLODTest, TheLevelSwitchesTheVolumesComponents) {
    CRScene& scene = NewScene("scene");
    Enable(scene);
    Engine::SceneObject& object = Engine::SceneObject::Create("post");
    // Kept inactive until the profile and the records are in place, so that the components do not
    // start with an empty setup.
    object.SetActive(false);
    auto& volume = object.AddComponent<Engine::Rendering::Volume>();
    auto profile = std::make_shared<Engine::Rendering::VolumeProfile>();
    auto& bloom = profile->Add<Engine::Rendering::Bloom>();
    auto& vignette = profile->Add<Engine::Rendering::Vignette>();
    auto& effect = profile->Add<RenderPipelineExtensions::ScreenEffect>();
    volume.SetSharedProfile(profile);
    PostLOD& lod = object.AddComponent<PostLOD>();
    lod.m_QualitySettings = {Q{true, OptBloomMode::Opt_Blit_12, 0.9f, false, true},
                             Q{true, OptBloomMode::Opt_Blit_8, 0.8f, true, true},
                             Q{false, OptBloomMode::None, 0, false, true}, Q{false, OptBloomMode::Opt_Blit_13, 0.3f, true, false}};
    // Marks the records as current; at version 0 Check would replace them by its defaults.
    lod.version = 2;
    object.SetActive(true);
    struct Case {
        int level;
        bool bloomOn;
        int mode;
        float scatter;
        bool effectOn;
        bool vignetteOn;
    };
    // The mode is compared as a number: None is 0, Opt_Blit_8 is 1, Opt_Blit_12 is 2 and
    // Opt_Blit_13 is 3. Level 3 shows that mode and scatter are written even with bloom off.
    const Case cases[] = {{0, true, 2, 0.9f, false, true}, {1, true, 1, 0.8f, true, true},
                          {2, false, 0, 0, false, true},   {3, false, 3, 0.3f, true, false}};
    for (const Case& c : cases) {
        CRScene::postLevel = c.level;
        CRScene::lodDirty = true;
        Frames();
        EXPECT_EQ(bloom.active, c.bloomOn) << c.level;
        EXPECT_TRUE(bloom.optBloomMode.overrideState);
        EXPECT_EQ(bloom.optBloomMode.value, c.mode) << c.level;
        EXPECT_EQ(bloom.scatter.value, c.scatter) << c.level;
        EXPECT_EQ(effect.active, c.effectOn) << c.level;
        EXPECT_EQ(vignette.active, c.vignetteOn) << c.level;
    }
    // Outside the list: the volume stays, with one warning.
    CRScene::postLevel = 7;
    // The flag is raised twice, so level 7 is looked up twice but reported once. The vignette is
    // still off from level 3.
    for (int i = 0; i < 2; ++i) {
        CRScene::lodDirty = true;
        Frames();
    }
    EXPECT_FALSE(vignette.active);
    int warnings = 0;
    for (const auto& m : console) warnings += m.condition.find("post level 7") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(PostLODTest, MaterialEffectsWriteTheirPropertiesOnceAndTheFadeEachTime) {
    MaterialEffectCtrl& ctrl = Engine::SceneObject::Create("fx").AddComponent<MaterialEffectCtrl>();
    ctrl._Effect_FresnelEnable = true;
    ctrl._Effect_FresnelMax = 3;
    auto material = std::make_shared<Engine::Material>("m", "Lit");
    ctrl.EnableEffect(material, 0.5f);
    EXPECT_TRUE(material->IsKeywordEnabled("_ALLEFFECT"));
    EXPECT_EQ(material->GetFloat("_Effect_FresnelMax"), 3);
    EXPECT_EQ(material->GetFloat("_Effect_FresnelEnable"), 1);
    ctrl._Effect_FresnelMax = 9;  // not written again for a controlled material
    ctrl.EnableEffect(material, 0.75f);
    EXPECT_EQ(material->GetFloat("_Effect_FresnelMax"), 3);
    EXPECT_EQ(material->GetFloat("_Effect_AddColorScale"), 0.75f);
    EXPECT_EQ(ctrl.ctrlMaterials.size(), 1u);
    // A fade of 0 ends control: the keyword goes off and the material is dropped from the list.
    ctrl.EnableEffect(material, 0);
    EXPECT_FALSE(material->IsKeywordEnabled("_ALLEFFECT"));
    EXPECT_TRUE(ctrl.ctrlMaterials.empty());
    EXPECT_EQ(material->GetFloat("_Effect_FresnelMax"), 3) << "properties stay";
    // Passes if the call returns: a null material has to be ignored.
    ctrl.EnableEffect(nullptr, 1);

    MaterialEffectCtrl& other = Engine::SceneObject::Create("fx2").AddComponent<MaterialEffectCtrl>();
    other.Tag = 5;
    // Copies the current settings, so 9 arrives although the material only ever got 3; the target
    // keeps its own Tag.
    ctrl.CopyTo(other);
    EXPECT_EQ(other._Effect_FresnelMax, 9);
    EXPECT_EQ(other.Tag, 5);
}

TEST_F(PostLODTest, ScreenEffectDataDrivesTheBlendedAnimationColours) {
    ScreenEffectData& data = Engine::SceneObject::Create("se").AddComponent<ScreenEffectData>();
    data.baseColor1 = {0.1f, 0.2f, 0.3f, 0.4f};
    Frames(2);  // the camera's stack is made by its first render
    auto* effect = Engine::Rendering::VolumeManager::StackFor(*mainCamera)
                       .GetComponent<RenderPipelineExtensions::ScreenEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isAnimationEnabled);
    EXPECT_EQ(effect->baseColor1ForAnimation, data.baseColor1);
    EXPECT_EQ(effect->baseColor0ForAnimation, (Engine::Color{1, 1, 1, 1}));
    // Takes effect at once: no frame is rendered before the check.
    data.SetEnabled(false);
    EXPECT_FALSE(effect->isAnimationEnabled);
}

}  // namespace
}  // namespace Corvel::SceneRenderer
