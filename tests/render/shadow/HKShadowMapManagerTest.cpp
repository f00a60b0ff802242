/*
 * Follows a building shadow map from its source texture to the global shader texture, through the
 * blits the manager issues. Activating the manager already does the work: it takes a render
 * texture, decodes into it, blurs by way of a temporary and back, then publishes the result and
 * turns a keyword on. The tests read the static blit log and the global keyword, and the level
 * tests empty the log after start-up to see their own blits alone. Disabling gives the texture and
 * the material back.
 */
#include "render/shadow/HKShadowMapManager.h"
#include "render/shadow/ShadowFixture.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/render/Graphics.h"
#include "platform/render/ShaderGlobals.h"

#include <gmock/gmock.h>

#include <functional>

namespace ShadowTesting {
namespace {

using namespace Engine;
using namespace Engine::Rendering;
using ::testing::ElementsAre;
using ::testing::StartsWith;

class HKShadowMapManagerTest : public ShadowFixture {
protected:
    HKShadowMapManager& NewManager(bool withMap = true, bool withShader = true) {
        SceneObject& object = SceneObject::Create("buildings");
        // The inputs are set while the object is inactive, because activating it runs the decode
        // at once.
        object.SetActive(false);
        auto& manager = object.AddComponent<HKShadowMapManager>();
        if (withMap) manager.ShadowMap = std::make_shared<Texture2D>("ShadowMap", 64, 32, TextureFormat::RGBA32);
        if (withShader) manager.ShadowDecodShader = std::make_shared<Shader>("Hidden/ShadowDecode", std::vector<std::string>{});
        object.SetActive(true);
        return manager;
    }
    // The decode is the first of the three blits; at() throws when nothing was drawn.
    static const Material* DecodeMaterial() { return Graphics::BlitLog().at(0).material; }
    static bool KeywordOn() { return ShaderGlobals::IsKeywordEnabled("_BUILDING_SHADOW_MAP"); }
};

TEST_F(HKShadowMapManagerTest, DecodesThenBlursTwiceThroughOneTemporary) {
    HKShadowMapManager& manager = NewManager();
    const auto& log = Graphics::BlitLog();
    ASSERT_EQ(log.size(), 3u);
    const RenderTexture* rt = manager.ShadowMapRT.get();
    // The temporary is known only from the log and has been given back by now, so the pointer is
    // compared but never dereferenced.
    const RenderTexture* temporary = log[1].target;
    ASSERT_NE(temporary, nullptr);
    ASSERT_NE(temporary, rt);
    EXPECT_EQ(log[0].source, manager.ShadowMap.get());
    EXPECT_EQ(log[0].target, rt);
    EXPECT_EQ(log[0].pass, 0);
    EXPECT_EQ(log[1].source, rt);
    EXPECT_EQ(log[1].pass, 1);
    EXPECT_THAT(log[1].boundTextures, ElementsAre(std::pair<std::string, const RenderTexture*>{"_ShadowMap", rt}));
    EXPECT_EQ(log[2].source, temporary);
    EXPECT_EQ(log[2].target, rt);
    EXPECT_EQ(log[2].pass, 2);
    EXPECT_THAT(log[2].boundTextures,
                ElementsAre(std::pair<std::string, const RenderTexture*>{"_ShadowMap", temporary}));
    // Only the published texture stays taken.
    EXPECT_EQ(RenderTexture::TemporariesInUse(), startingTemporaries + 1);

    EXPECT_EQ(rt->Name(), "ShadowMapRT");
    EXPECT_EQ(rt->Width(), 64);
    EXPECT_EQ(rt->Height(), 32);
    EXPECT_EQ(rt->Descriptor().colorFormat, RenderTextureFormat::R8);
    EXPECT_TRUE(rt->Descriptor().autoGenerateMips);
    EXPECT_EQ(rt->Descriptor().depthBufferBits, 0);
    // The decode reads Level as its offset, so 10 is the Level a new manager starts with.
    EXPECT_EQ(DecodeMaterial()->GetFloat("_Offset"), 10.0f);
    EXPECT_EQ(DecodeMaterial()->GetFloat("_BlurRadius"), manager.ShadowBlurRadius);
    const auto published = ShaderGlobals::GetTexture(ShaderProperty::ToId("_BuildingShadowMap"));
    ASSERT_TRUE(std::holds_alternative<RenderTargetIdentifier>(published));
    EXPECT_EQ(std::get<RenderTargetIdentifier>(published).texture, manager.ShadowMapRT);
    EXPECT_TRUE(KeywordOn());
}

struct LevelCase {
    int start;
    std::function<void(HKShadowMapManager&)> step;
    int expected;
};

class LevelStepTest : public HKShadowMapManagerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelStepTest, LevelIsStoredAndDecoded) {
    HKShadowMapManager& manager = NewManager();
    // Enabling has already logged three blits at the starting level, so the log is emptied to
    // leave those of the step.
    manager.Level = GetParam().start;
    Graphics::ClearBlitLog();
    GetParam().step(manager);
    EXPECT_EQ(manager.Level, GetParam().expected);
    ASSERT_EQ(Graphics::BlitLog().size(), 3u);
    // The decode pass read the level as its offset.
    EXPECT_EQ(DecodeMaterial()->GetFloat("_Offset"), static_cast<float>(GetParam().expected));
}

// Stepping stops at 15 and at 0: from 14 it reaches 15, from 15 it stays. Choosing by index is not
// held to 15, as 20 is stored unchanged, and the last case decodes level 7 again without changing
// it.
INSTANTIATE_TEST_SUITE_P(
    Steps, LevelStepTest,
    ::testing::Values(LevelCase{15, [](HKShadowMapManager& m) { m.SetNextLevelShadow(); }, 15},
                      LevelCase{14, [](HKShadowMapManager& m) { m.SetNextLevelShadow(); }, 15},
                      LevelCase{0, [](HKShadowMapManager& m) { m.SetPreviousLevelShadow(); }, 0},
                      LevelCase{10, [](HKShadowMapManager& m) { m.SetBuildingShadowByIndex(20); }, 20},
                      LevelCase{7, [](HKShadowMapManager& m) { m.SetCurrentBuildingShadow(); }, 7}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(HKShadowMapManagerTest, MissingInputsWarnAndSwitchTheKeywordOff) {
    HKShadowMapManager& manager = NewManager(false);
    EXPECT_EQ(manager.ShadowMapRT, nullptr);
    EXPECT_FALSE(KeywordOn());
    // The keyword is forced on by hand, so finding it off afterwards shows that the call itself
    // switched it off.
    ShaderGlobals::EnableKeyword("_BUILDING_SHADOW_MAP");
    manager.SetCurrentBuildingShadow();
    EXPECT_FALSE(KeywordOn());
    ASSERT_FALSE(console.empty());
    EXPECT_THAT(console.back().condition, StartsWith("ShadowMap is False ShadowMapRT is False"));
    EXPECT_EQ(console.back().type, LogType::Warning);
    EXPECT_TRUE(Graphics::BlitLog().empty());

    // Without the decode shader the texture is taken but nothing is drawn.
    HKShadowMapManager& shaderless = NewManager(true, false);
    EXPECT_NE(shaderless.ShadowMapRT, nullptr);
    EXPECT_THAT(console.back().condition, StartsWith("ShadowMap is True ShadowMapRT is True"));
    EXPECT_TRUE(Graphics::BlitLog().empty());
    EXPECT_FALSE(KeywordOn());
}

TEST_F(HKShadowMapManagerTest, ReEnablingAllocatesAnewAndDisablingGivesEverythingBack) {
    HKShadowMapManager& manager = NewManager();
    // The second round shows that a manager enabled again gives back as much as one enabled for
    // the first time; a texture or material kept by a round would raise the live counts.
    for (int i = 0; i < 2; ++i) {
        manager.SetEnabled(false);
        EXPECT_EQ(manager.ShadowMapRT, nullptr);
        EXPECT_FALSE(KeywordOn());
        ExpectStartCounts();
        manager.SetEnabled(true);
        ASSERT_NE(manager.ShadowMapRT, nullptr);
        EXPECT_EQ(manager.ShadowMapRT->Name(), "ShadowMapRT");
        EXPECT_TRUE(KeywordOn());
        EXPECT_EQ(RenderTexture::TemporariesInUse(), startingTemporaries + 1);
        EXPECT_EQ(Material::LiveCount(), startingMaterials + 1);
    }
    manager.SetEnabled(false);
    ExpectStartCounts();
}

}  // namespace
}  // namespace ShadowTesting
