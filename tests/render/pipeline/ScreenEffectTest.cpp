/*
 * Checks how ScreenEffect turns its maps, tilings, scroll speeds and colours into shader
 * properties and a keyword on a material. The first tests call IsActive or the static Apply on a
 * bare material, so screen size and time are plain arguments and the expected numbers can be
 * worked out by hand. The last one puts the effect in a volume profile, renders frames and reads
 * the renderer's own post material.
 */
#include "platform/render/RenderFixture.h"
#include "platform/render/Volume.h"
#include "render/RegisterRenderTypes.h"
#include "render/pipeline/post/ScreenEffect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace RenderPipelineExtensions {
namespace {

using namespace Engine::Rendering;

std::shared_ptr<const Engine::Texture2D> Image(const char* name) {
    return std::make_shared<Engine::Texture2D>(name, 1, 1, Engine::TextureFormat::RGBA32);
}

TEST(ScreenEffectActive, NeedsTheFirstOrSecondMap) {
    // The three low bits choose which maps are set. Mask 4 sets the third map alone and must be
    // inactive, since 4 & 3 is 0; mask 5 adds the first map and must be active.
    for (int mask = 0; mask < 8; ++mask) {
        ScreenEffect effect;
        if (mask & 1) effect.baseMap0.value = Image("0");
        if (mask & 2) effect.baseMap1.value = Image("1");
        if (mask & 4) effect.baseMap2.value = Image("2");
        EXPECT_EQ(effect.IsActive(), (mask & 3) != 0) << mask;
    }
}

TEST(ScreenEffectApply, OnlyTheThirdMapSetsNothing) {
    ScreenEffect effect;
    effect.baseMap2.value = Image("2");
    Engine::Material material("post", "post");
    ScreenEffect::Apply(material, effect, 1080, 1920, 10);
    EXPECT_FALSE(material.IsKeywordEnabled("_OTHER_SCREEN_EFFECT"));
    EXPECT_FALSE(material.GetTexture("_SEBaseMap2"));
    EXPECT_FALSE(material.GetVector("_SEBaseMap12UVScrolling"));
}

TEST(ScreenEffectApply, WritesMapsTilingScrollingAndColours) {
    ScreenEffect effect;
    effect.baseMap0.value = Image("0");
    effect.baseMap1.value = Image("1");
    effect.baseMap0Tiling.value = {2, 3};
    effect.baseMap0UVScrolling.value = {0.5f, 0.25f};
    effect.baseMap1Tiling.value = {4, 5};
    effect.baseMap2Tiling.value = {6, 7};
    effect.baseMap1UVScrolling.value = {0.5f, -1};
    effect.baseMap2UVScrolling.value = {2, 0.125f};
    effect.baseColor1.value = {1, 0, 0, 1};
    Engine::Material material("post", "post");
    // 250 s: t = 10.
    ScreenEffect::Apply(material, effect, 1000, 2000, 250);

    EXPECT_EQ(material.GetTexture("_SEBaseMap0"), effect.baseMap0.value);
    EXPECT_EQ(material.GetTexture("_SEBaseMap1"), effect.baseMap1.value);
    EXPECT_EQ(material.GetTexture("_SEBaseMap2"), nullptr);
    EXPECT_EQ(material.GetVector("_SEBaseMap0Tiling"), (Engine::Vector4{2, 3, 0, 0}));
    // The first map scrolls by its speed alone: the shader multiplies by time.
    EXPECT_EQ(material.GetVector("_SEBaseMap0UVScrolling"), (Engine::Vector4{0.5f, 0.25f, 0, 0}));
    // The y tiling is scaled by height over width, here 2000 / 1000 = 2, so 5 becomes 10 and 7
    // becomes 14; x stays as set. Maps 1 and 2 share one vector, in xy and zw.
    EXPECT_EQ(material.GetVector("_SEBaseMap12Tiling"), (Engine::Vector4{4, 10, 6, 14}));
    // Time wraps at 120 s, so 250 leaves 10, and each speed is multiplied by it: 0.5 gives 5, -1
    // gives -10, 2 gives 20 and 0.125 gives 1.25.
    EXPECT_EQ(material.GetVector("_SEBaseMap12UVScrolling"), (Engine::Vector4{5, -10, 20, 1.25f}));
    EXPECT_EQ(material.GetColor("_SEBaseColor0"), (Engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(material.GetColor("_SEBaseColor1"), (Engine::Color{1, 0, 0, 1}));
    EXPECT_TRUE(material.IsKeywordEnabled("_OTHER_SCREEN_EFFECT"));
}

TEST(ScreenEffectApply, ScrollingTimeWrapsInDoublePrecision) {
    ScreenEffect effect;
    effect.baseMap0.value = Image("0");
    effect.baseMap1UVScrolling.value = {1, 0};
    Engine::Material material("post", "post");
    // A day and a bit: in single precision the fraction would be lost.
    const double seconds = 86400.0 * 3 + 0.3;
    ScreenEffect::Apply(material, effect, 1080, 1920, seconds);
    // 259200 s is exactly 2160 wraps of 120, so 0.3 s is left. Floats of that size are 1/64 s
    // apart, so narrowing before the wrap would give 0.296875 instead. The x speed is 1, so x is
    // the wrapped time itself.
    const float expected = static_cast<float>(std::fmod(seconds, 120.0));
    EXPECT_FLOAT_EQ(material.GetVector("_SEBaseMap12UVScrolling")->x, expected);
    EXPECT_NEAR(expected, 0.3f, 1e-6f);
}

TEST(ScreenEffectApply, AScreenWithoutWidthSkipsOnlyTheTiling) {
    ScreenEffect effect;
    effect.baseMap1.value = Image("1");
    Engine::Material material("post", "post");
    ScreenEffect::Apply(material, effect, 0, 1920, 1);
    // The aspect ratio would divide by the width of 0, so the tiling stays unwritten, while
    // scrolling and the keyword do not depend on the size.
    EXPECT_FALSE(material.GetVector("_SEBaseMap12Tiling"));
    EXPECT_TRUE(material.GetVector("_SEBaseMap12UVScrolling"));
    EXPECT_TRUE(material.IsKeywordEnabled("_OTHER_SCREEN_EFFECT"));
}

TEST(ScreenEffectApply, AnimationColoursWinWhileAnimating) {
    ScreenEffect effect;
    effect.baseMap0.value = Image("0");
    effect.baseColor0.value = {0.1f, 0.1f, 0.1f, 1};
    effect.baseColor2ForAnimation = {0, 0, 1, 0.5f};
    effect.isAnimationEnabled = true;
    Engine::Material material("post", "post");
    ScreenEffect::Apply(material, effect, 1080, 1920, 1);
    // An animation colour left at its default of white wins too, so the 0.1 grey set above does
    // not reach the material.
    EXPECT_EQ(material.GetColor("_SEBaseColor0"), (Engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(material.GetColor("_SEBaseColor2"), (Engine::Color{0, 0, 1, 0.5f}));
}

class ScreenEffectFrameTest : public Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RegisterRenderTypes();
        Settings(NewCamera("cam")).SetRenderPostProcessing(true);
        auto& volume = Engine::SceneObject::Create("volume").AddComponent<Volume>();
        volume.SetSharedProfile(std::make_shared<VolumeProfile>());
        // The profile owns the component and the volume holds the profile, so this pointer stays
        // usable for the whole test.
        effect = &volume.SharedProfile()->Add<ScreenEffect>();
        effect->baseMap0.Override(Image("0"));
        Activate();
    }
    const Engine::Material& Post() const { return RenderPipeline::Renderer()->UberPostMaterial(); }
    ScreenEffect* effect = nullptr;
};

TEST_F(ScreenEffectFrameTest, ThePostMaterialCarriesTheEffectOnlyWhileItsComponentIsOn) {
    clock.Advance(std::chrono::seconds(130));
    Frames();
    EXPECT_TRUE(Post().IsKeywordEnabled("_OTHER_SCREEN_EFFECT"));
    EXPECT_EQ(Post().GetTexture("_SEBaseMap0"), effect->baseMap0.value);

    effect->active = false;
    Frames();
    EXPECT_FALSE(Post().IsKeywordEnabled("_OTHER_SCREEN_EFFECT"));
}

}  // namespace
}  // namespace RenderPipelineExtensions
