/*
 * Checks how fog settings become shader values, first through the packing functions alone and then
 * through a HeightFog component in a running scene. The packing tests hand ExpHeightFogParams and
 * HeightFogInputs to PackHeightFog and compare the returned globals with hand-worked numbers or
 * with a Python reference. The scene tests create a fog object, run frames and read back the
 * global keywords, vectors and textures it left behind. The mask pass keeps its values in statics,
 * so the fixture puts them back after each scene test.
 */
#include "render/fog/HeightFog.h"
#include "render/lights/AddLightPacking.h"
#include "render/pipeline/fog/RenderMiniHeightFogMaskPass.h"
#include "render/scene/SceneFixture.h"
#include "support/Command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdint>

namespace Corvel::SceneRenderer {
namespace {

using Engine::Rendering::ShaderGlobals;
using Engine::Rendering::ShaderProperty;
using RenderPipelineExtensions::RenderMiniHeightFogMaskPass;

// Distance in units in the last place between two finite floats.
std::int64_t Ulps(float a, float b) {
    // Turns the sign-and-magnitude bits of a float into one ordered integer scale, on which
    // neighbouring floats differ by 1. Both zeros map to 0, so the smallest positive and the
    // smallest negative float are 2 apart. The 64-bit type keeps the difference of two keys with
    // opposite signs from overflowing.
    const auto key = [](float f) {
        const auto bits = static_cast<std::int64_t>(std::bit_cast<std::int32_t>(f));
        return bits < 0 ? -(bits & 0x7fffffff) : bits;
    };
    return std::abs(key(a) - key(b));
}

// An index outside 0 to 2 gives w, so callers must stay within 0 to 3.
float Component(const Engine::Vector4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }

// The slider is clamped to 0..1 and written back, and falloff is an output. The product of falloff
// and H runs linearly from 16.284727 at slider 0 to 125 at slider 1, so 0.5 gives about 70.64.
TEST(HeightFogPackingTest, CollapsedFalloffClampsTheSliderBetweenItsTwoEnds) {
    struct Case {
        float slider;
        float stored;
        double falloffTimesH;
    };
    const Case cases[] = {{1.5f, 1, 125}, {1, 1, 125}, {-1, 0, 16.284727}, {0.5f, 0.5f, (125 + 16.284727) / 2}};
    for (const Case& c : cases) {
        // Two heights show that only the product is fixed: at slider 1 the falloff is 125 / 3000 =
        // 0.0417 for the first and 125 / 50 = 2.5 for the second.
        for (float H : {3000.0f, 50.0f}) {
            float slider = c.slider;
            float falloff = 0;
            const float power = ComputeCollapsedFogParameterPower(H, falloff, slider);
            EXPECT_EQ(slider, c.stored);
            EXPECT_NEAR(falloff * H, c.falloffTimesH, 1e-3) << c.slider << " " << H;
            EXPECT_NEAR(power, -c.falloffTimesH, 1e-3);
        }
    }
}

// Layer i of the settings lands in component i of each packed vector, x for layer 0 to w for layer
// 3. PackHeightFog also changes its first argument, so the test looks at both the result and p.
TEST(HeightFogPackingTest, LayersPackTheirTermsAndRewriteOnlyEnabledOnes) {
    ExpHeightFogParams p;
    p.expHeightFogSettings.resize(3);  // padded with a default layer
    p.expHeightFogSettings[0] = {true, 2, 3000, 8, 1, 0.5f, 10, 20};
    p.expHeightFogSettings[1] = {false, 0, 3000, 8, 0.7f, 0.25f, 0, 5};  // keeps its authored falloff
    p.expHeightFogSettings[2] = {true, 0, 100, 4, -1, 0, 1, 0};          // depth range 0
    HeightFogInputs in;
    in.position = {10, 5, -20};
    const HeightFogGlobals g = PackHeightFog(p, in);
    ASSERT_EQ(p.expHeightFogSettings.size(), 4u);
    // The term is the density times two to the collapsed power, here 8 * 2^-125. That is near
    // 1.9e-37, so the tolerance has to be relative; a fixed one such as 1e-5 would accept zero
    // too.
    EXPECT_NEAR(g.rayOriginTerms.x, 8 * std::exp2(-125.0), 8 * std::exp2(-125.0) * 1e-5);
    EXPECT_EQ(g.rayOriginTerms.y, 0);
    EXPECT_EQ(g.rayOriginTerms.w, 0);
    // A disabled layer contributes no ray term, yet its authored falloff is sent as it is and its
    // slider stays at 0.7. The enabled layer 2 has its slider of -1 rewritten to 0.
    EXPECT_EQ(g.heightFalloffs.y, 0.25f);
    EXPECT_EQ(p.expHeightFogSettings[1].fogHeightFalloffSlider, 0.7f);
    EXPECT_EQ(g.heightFalloffs.w, 0.008f);
    EXPECT_EQ(p.expHeightFogSettings[2].fogHeightFalloffSlider, 0);
    // Observer height difference, layer height and the fog object's y are summed: 3000 + 2 + 5 =
    // 3007.
    EXPECT_EQ(g.maxObserverHeight.x, 3007);
    // The depth terms are a scale and an offset, 1 / range = 1 / 20 and -start / range = -10 / 20.
    // A range of 0 can't be divided by, so layer 2 gets zeros and its bit is set in
    // badDepthRanges.
    EXPECT_EQ(g.depthParam1.x, 0.05f);
    EXPECT_EQ(g.depthParam2.x, -0.5f);
    EXPECT_EQ(g.depthParam1.z, 0);
    EXPECT_EQ(g.depthParam2.z, 0);
    EXPECT_EQ(g.badDepthRanges, 1u << 2);
    EXPECT_EQ(g.fogStartHeight, 5);
    // The mask rectangle starts at the object's x and z and, with the default inputs, is one unit
    // wide on each axis.
    EXPECT_EQ(g.maskMinPos, (Engine::Vector2{10, -20}));
    EXPECT_EQ(g.maskMaxPos, (Engine::Vector2{11, -19}));
}

// Between camera heights 10 and 30 the noise value rises from 1 to 2, so a camera at 20 gets 1.5.
// Outside that span it holds the end value, and without a camera height it takes the upper one.
TEST(HeightFogPackingTest, NoiseHeightExponentAndMaskFollowTheirClamps) {
    struct Case {
        std::optional<float> cameraY;
        float exponent;
        float maskIntensity;
        bool hasMask;
        float noise;
        float sentExponent;
        float maskOn;
    };
    // The exponent is held between 0.000001 and 1000. The mask counts as on only with a texture
    // and an intensity that isn't negligible: 0.00005 is off, 0.0002 is on, and a missing texture
    // is off even at intensity 1.
    const Case cases[] = {{5, 0, 1, true, 1, 0.000001f, 1},       {20, 5000, 0.00005f, true, 1.5f, 1000, 0},
                          {30, 10, 1, false, 2, 10, 0},           {500, 10, 1, true, 2, 10, 1},
                          {std::nullopt, 10, 0.0002f, true, 2, 10, 1}};
    for (const Case& c : cases) {
        ExpHeightFogParams p;
        p.directionalInscatteringExponent = c.exponent;
        HeightFogInputs in;
        in.cameraY = c.cameraY;
        in.fogMaskIntensity = c.maskIntensity;
        in.hasMaskTexture = c.hasMask;
        const HeightFogGlobals g = PackHeightFog(p, in);
        EXPECT_FLOAT_EQ(g.noiseParameter.x, c.noise);
        EXPECT_EQ(g.directionalInscatteringColor.w, c.sentExponent);
        EXPECT_EQ(g.parameters5.x, c.maskOn);
    }
    ExpHeightFogParams same;
    // With equal limits the blend factor would divide by zero. The camera at 0 lies below both
    // limits and still gets the full noise value of 2.
    same.cameraMinHeightForNoiseFog = same.cameraMaxHeightForNoiseFog = 30;
    HeightFogInputs in;
    in.cameraY = 0;
    EXPECT_EQ(PackHeightFog(same, in).noiseParameter.x, 2) << "equal heights count as t = 1";
}

// The expected values rest on the defaults of the params: a colour of ones, noise height 2 and
// density 8. At a quarter, density is 8 + 0.25 * (16 - 8) = 10 and noise height is 2 + 0.25 * 2 =
// 2.5.
TEST(HeightFogPackingTest, LerpBlendsMostTermsAndCopiesTilingAndSpeed) {
    ExpHeightFogParams from;
    ExpHeightFogParams to;
    to.fogColor = {0, 0, 0, 0};
    to.noiseFogTiling = 9;
    to.noiseFogSpeed = 9;
    to.noiseFogHeight = 4;
    to.expHeightFogSettings[0].enable = true;
    to.expHeightFogSettings[0].fogDensity = 16;
    ExpHeightFogParams blend;
    blend.Lerp(from, to, 0.25f);
    EXPECT_EQ(blend.fogColor, (Engine::Color{0.75f, 0.75f, 0.75f, 0.75f}));
    EXPECT_EQ(blend.noiseFogHeight, 2.5f);
    // Blending would have given 1 + 0.25 * 8 = 3 here; the tiling stays at 1 instead.
    EXPECT_EQ(blend.noiseFogTiling, 1);
    EXPECT_FALSE(blend.expHeightFogSettings[0].enable);
    EXPECT_EQ(blend.expHeightFogSettings[0].fogDensity, 10);
    // The factor is clamped to 1. Unclamped, 7 would carry the noise height to 2 + 7 * 2 = 16
    // rather than the target's 4.
    blend.Lerp(from, to, 7);
    EXPECT_TRUE(blend.expHeightFogSettings[0].enable);
    EXPECT_EQ(blend.noiseFogHeight, 4);

    ExpHeightFogParams copy;
    copy.CopyFrom(to);
    EXPECT_EQ(copy.noiseFogSpeed, 9);
    EXPECT_EQ(copy.expHeightFogSettings[0].fogDensity, 16);
    EXPECT_EQ(copy.expHeightFogSettings.size(), 4u);
}

// The same inputs go to the reference script as JSON and to the C++ functions directly, then the
// results are compared by case index. Both sides must therefore keep the order of the case tables.
TEST(HeightFogPackingTest, AgreesWithTheNumPyReferenceWithinOneUlp) {
    if (Framework::Testing::RunCommand("/usr/bin/python3 -c 'import numpy'").status != 0)
        GTEST_SKIP() << "python3-numpy is not installed";
    struct FogCase {
        std::vector<ExpHeightFogSetting> layers;
        float fogY;
        std::optional<float> cameraY;
        float exponent;
        float maskIntensity;
    };
    // The layers mix sliders outside 0 to 1, disabled layers that keep their own falloff, small
    // depth ranges and, in the last case, nothing but default layers.
    const FogCase fogCases[] = {
        {{{true, 0, 3000, 8, 1.5f, 0, 0, 5}, {true, 0, 3000, 8, -1, 0, 0, 5}, {true, 3, 3000, 8, 1, 0, 4, 9},
          {false, 0, 3000, 8, 0.3f, 0.02f, 0, 5}},
         0, 5, 0, 0.00005f},
        {{{true, -2, 120, 0.5f, 0.37f, 0, 12, 33}, {true, 1, 600, 2, 0.9f, 0, 0.5f, 0.1f},
          {false, 0, 0, 1, 0, 0.1f, 0, 5}, {true, 0, 45, 3, 0.01f, 0, 0, 5}},
         12.5f, 20, 5000, 1},
        {{{}, {}, {}, {}}, -7, 30, 10, 0.0002f},
    };
    nlohmann::json fogArgs = nlohmann::json::array();
    for (const FogCase& c : fogCases) {
        nlohmann::json layers = nlohmann::json::array();
        for (const auto& s : c.layers) {
            layers.push_back({{"enable", s.enable}, {"height", s.fogHeight}, {"H", s.fogMaxObserverHeightDifference},
                              {"density", s.fogDensity}, {"slider", s.fogHeightFalloffSlider},
                              {"falloff", s.fogHeightFalloff}, {"start", s.fogDepthStart}, {"range", s.fogDepthRange}});
        }
        // Noise height, the two camera limits and the scale are written out because the C++ side
        // leaves them at their defaults. If those defaults change, these numbers must change with
        // them. An empty camera height is sent as JSON null.
        fogArgs.push_back({{"layers", layers}, {"fogY", c.fogY},
                           {"cameraY", c.cameraY ? nlohmann::json(*c.cameraY) : nlohmann::json()},
                           {"noiseHeight", 2}, {"minH", 10}, {"maxH", 30}, {"scale", 0.5}, {"exponent", c.exponent},
                           {"maskIntensity", c.maskIntensity}, {"hasMask", true}});
    }
    struct LightCase {
        float range;
        std::optional<float> spot;
        float inner;
    };
    // Covers lights without a spot angle, a range of zero and one close to it, equal inner and
    // outer angles, and a cone of nearly 180 degrees.
    const LightCase lightCases[] = {{10, std::nullopt, 0}, {0, std::nullopt, 0}, {0.003f, std::nullopt, 0},
                                    {25, 60, 40}, {7.5f, 30, 30}, {3, 179, 10}};
    nlohmann::json lightArgs = nlohmann::json::array();
    for (const LightCase& c : lightCases) {
        nlohmann::json j{{"range", c.range}};
        // A light without a spot angle is sent with neither angle key, so the script can tell it
        // apart by their absence.
        if (c.spot) {
            j["spot"] = *c.spot;
            j["inner"] = c.inner;
        }
        lightArgs.push_back(j);
    }
    const nlohmann::json args{{"fog", fogArgs}, {"lights", lightArgs}};
    // Single quotes keep the JSON, which is full of double quotes, together as one shell argument.
    // This holds as long as no value contains an apostrophe.
    const auto result = Framework::Testing::RunCommand("/usr/bin/python3 '" CORVEL_RENDER_TEST_DIR
                                                       "/fog/fog_reference.py' '" + args.dump() + "'");
    ASSERT_EQ(result.status, 0) << result.output;
    const auto expected = nlohmann::json::parse(result.output);

    for (std::size_t i = 0; i < std::size(fogCases); ++i) {
        ExpHeightFogParams p;
        p.expHeightFogSettings = fogCases[i].layers;
        p.directionalInscatteringExponent = fogCases[i].exponent;
        HeightFogInputs in;
        in.position = {0, fogCases[i].fogY, 0};
        in.cameraY = fogCases[i].cameraY;
        in.fogMaskIntensity = fogCases[i].maskIntensity;
        in.hasMaskTexture = true;
        const HeightFogGlobals g = PackHeightFog(p, in);
        const auto& e = expected["fog"][i];
        const std::pair<const char*, Engine::Vector4> vectors[] = {
            {"ray", g.rayOriginTerms},       {"falloffs", g.heightFalloffs}, {"maxObserver", g.maxObserverHeight},
            {"depth1", g.depthParam1},       {"depth2", g.depthParam2}};
        for (const auto& [name, v] : vectors) {
            for (int k = 0; k < 4; ++k)
                EXPECT_LE(Ulps(Component(v, k), e[name][k].get<float>()), 1) << i << " " << name << " " << k;
        }
        // The noise value is computed and gets one unit of slack. The mask switch and the exponent
        // are picked or clamped, so they must match exactly.
        EXPECT_LE(Ulps(g.noiseParameter.x, e["noise"][0].get<float>()), 1) << i;
        EXPECT_EQ(g.parameters5.x, e["maskOn"][0].get<float>()) << i;
        EXPECT_EQ(g.directionalInscatteringColor.w, e["exponent"][0].get<float>()) << i;
    }
    for (std::size_t i = 0; i < std::size(lightCases); ++i) {
        AddLightSample light;
        light.range = lightCases[i].range;
        Engine::Vector4 attenuation{0, 0, 0, 1};
        // The distance terms are written first, and the spot terms are added to the same vector
        // only for lights that have an angle.
        GetPunctualLightDistanceAttenuation(light.range, attenuation);
        if (lightCases[i].spot) GetSpotAngleAttenuation(*lightCases[i].spot, lightCases[i].inner, attenuation);
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(Ulps(Component(attenuation, k), expected["lights"][i][k].get<float>()), 1) << i << " " << k;
    }
}

class HeightFogTest : public Testing::SceneFixture {
protected:
    void TearDown() override {
        // The subscription's callback captures this fixture, so it is dropped before the base
        // class takes the scene down.
        probe = {};
        RenderMiniHeightFogMaskPass::s_minPos = {-78, -78};
        RenderMiniHeightFogMaskPass::s_maxPos = {78, 78};
        RenderMiniHeightFogMaskPass::s_fogStartHeight = 0;
        SceneFixture::TearDown();
    }
    HeightFog& NewFog() {
        Engine::SceneObject& object = Engine::SceneObject::Create("fog");
        // The object stays inactive until its settings and position are in place, so the component
        // sees both when it is first enabled.
        object.SetActive(false);
        HeightFog& fog = object.AddComponent<HeightFog>();
        fog.fogSetting = std::make_shared<ExpHeightFogParams>();
        object.GetTransform().SetPosition({3, 4, 5});
        object.SetActive(true);
        return fog;
    }
    // The fog keyword as each camera began rendering in the last frame.
    std::vector<std::string> seen;
    Framework::Subscription probe;
};

TEST_F(HeightFogTest, TheKeywordIsOnOnlyWhileTheSceneCameraRenders) {
    HeightFog& fog = NewFog();
    NewCamera("ui", 5);
    // Samples the keyword at the moment each camera begins. Reading it after the frame would only
    // show the off state that the fog leaves behind.
    probe = Engine::Rendering::RenderPipeline::BeginCameraRendering().Subscribe([this](auto&, Engine::Camera& camera) {
        seen.push_back(camera.Name() + (ShaderGlobals::IsKeywordEnabled(HeightFog::s_Keyword) ? " on" : " off"));
    });
    Frames();
    EXPECT_THAT(seen, ::testing::ElementsAre("main on", "ui off"));
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled(HeightFog::s_Keyword));
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled(HeightFog::s_Keyword_Off_Editor));
    // The start height is the object's y. Its x and z, 3 and 5, head the mask vector below,
    // followed by the default size of 1 by 1.
    EXPECT_EQ(RenderMiniHeightFogMaskPass::s_fogStartHeight, 4);
    EXPECT_EQ(std::get<std::shared_ptr<const Engine::Texture2D>>(
                  ShaderGlobals::GetTexture(ShaderProperty::ToId("_ExponentialFogMask1"))),
              Engine::Texture2D::WhiteTexture());
    EXPECT_EQ(ShaderGlobals::GetVector(ShaderProperty::ToId("_FogMaskMinPosAndSizeInWS")),
              (Engine::Vector4{3, 5, 1, 1}));

    fog.SetEnabled(false);
    seen.clear();
    // Clearing the log limits the last check to writes made after the fog was disabled, which must
    // not touch its keyword.
    ShaderGlobals::ClearWriteLog();
    Frames();
    EXPECT_THAT(seen, ::testing::ElementsAre("main off", "ui off"));
    EXPECT_FALSE(ShaderGlobals::GetVector(ShaderProperty::ToId("_ExponentialFogRayOriginTerms")) ==
                 std::nullopt);  // written before, not rewritten
    for (const auto& write : ShaderGlobals::WriteLog()) EXPECT_NE(write.keyword, HeightFog::s_Keyword);
}

// The override's layer 1 has a depth range of 0. Three frames pack it three times, yet the console
// may hold a single warning.
TEST_F(HeightFogTest, ABadDepthRangeWarnsOnceAndTheOverrideWins) {
    HeightFog& fog = NewFog();
    auto other = std::make_shared<ExpHeightFogParams>();
    other->expHeightFogSettings[1].fogDepthRange = 0;
    other->noiseFogTiling = 7;
    fog.SetOverrideFogSetting(other);
    Frames(3);
    int warnings = 0;
    for (const auto& m : console) warnings += m.condition.find("fogDepthRange") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(ShaderGlobals::GetVector(ShaderProperty::ToId("_ExponentialFogNoiseParameter"))->y, 7);
    // Passing null removes the override, so the tiling falls back from 7 to the component's own 1
    // on the next frame.
    fog.SetOverrideFogSetting(nullptr);
    Frames();
    EXPECT_EQ(ShaderGlobals::GetVector(ShaderProperty::ToId("_ExponentialFogNoiseParameter"))->y, 1);
}

}  // namespace
}  // namespace Corvel::SceneRenderer
