/*
 * Checks the functions of Utility against tables of cases and against values written here. The
 * table tests read inputs and an "expect" object from JSON through FrameRuleCases, build clips
 * with MakeClip where a clip is needed, and put the case name into the failure message. The other
 * tests cover inputs and call sequences with their values spelled out in the code. Joint poses are
 * written to real scene transforms, so those tests run on the engine fixture.
 */
#include "render/gpuskin/Utility.h"

#include "platform/engine/EngineFixture.h"
#include "render/gpuskin/Defines.h"
#include "render/gpuskin/FrameRuleCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Framework::GPUSkinning::Rendering {
namespace {

using Testing::FrameRuleCases;

// The frames are default-made, since the lookups need their number and not their content.
// pixelSegmentation ends up as the z of a clip's frame vector, which is how the cross-fade tests
// tell two clips apart.
Data::SkinningAnimationClip MakeClip(float fps, float length, int frames, int pixelSegmentation = 0) {
    Data::SkinningAnimationClip clip;
    clip.fps = fps;
    clip.length = length;
    clip.frames.resize(static_cast<std::size_t>(frames));
    clip.pixelSegmentation = pixelSegmentation;
    return clip;
}

float F(const nlohmann::json& value) { return value.get<float>(); }

// The expected list is indexed without a check, so it must hold at least four numbers.
void ExpectVector(const Engine::Vector4& actual, const std::vector<float>& expected, const std::string& name) {
    EXPECT_FLOAT_EQ(actual.x, expected[0]) << name;
    EXPECT_FLOAT_EQ(actual.y, expected[1]) << name;
    EXPECT_FLOAT_EQ(actual.z, expected[2]) << name;
    EXPECT_FLOAT_EQ(actual.w, expected[3]) << name;
}

TEST(GPUSkinningUtilityTest, FrameLookupFollowsTheReference) {
    const auto& cases = FrameRuleCases().at("frames");
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        const auto clip = MakeClip(F(c["fps"]), F(c["length"]), c["frameCount"].get<int>());
        // The outputs start at -1, so a call that wrote nothing is compared as -1 and not as an
        // undefined value.
        std::int32_t last = -1, curr = -1;
        float factor = -1;
        Utility::GetFrameData(c["clip"].get<bool>() ? &clip : nullptr, F(c["time"]), last, curr, factor);
        const std::string name = c["name"];
        EXPECT_EQ(last, c["expect"]["last"].get<int>()) << name;
        EXPECT_EQ(curr, c["expect"]["curr"].get<int>()) << name;
        EXPECT_FLOAT_EQ(factor, F(c["expect"]["factor"])) << name;
    }
}

TEST(GPUSkinningUtilityTest, TimeAdvancesByWrapModeAsTheReference) {
    for (const auto& c : FrameRuleCases().at("advance")) {
        const float time = Utility::AdvanceTime(static_cast<Data::WrapMode>(c["wrapMode"].get<int>()), F(c["length"]),
                                                F(c["time"]), F(c["dt"]));
        EXPECT_FLOAT_EQ(time, F(c["expect"]["time"])) << c["name"].get<std::string>();
    }
}

TEST(GPUSkinningUtilityTest, CrossFadeBlendsAsTheReference) {
    // The clips differ only in pixelSegmentation, 100 against 7, so a swap of the two shows in the
    // z of the vectors below.
    const auto last = MakeClip(30, 1, 31, 100);
    const auto curr = MakeClip(30, 1, 31, 7);
    for (const auto& c : FrameRuleCases().at("crossFade")) {
        const std::string name = c["name"];
        const auto* lastClip = c["last"].get<bool>() ? &last : nullptr;
        const auto* currClip = c["curr"].get<bool>() ? &curr : nullptr;
        const float duration = F(c["duration"]);
        const float progress = F(c["progress"]);
        const bool blending = c["expect"]["blending"];
        EXPECT_EQ(Utility::IsCrossFadeBlending(lastClip, currClip, duration, progress), blending) << name;
        EXPECT_FLOAT_EQ(Utility::CrossFadeBlendFactor(progress, duration), F(c["expect"]["factor"])) << name;
        if (currClip == nullptr) continue;  // the player hands over frame data only with a current clip

        // A new block for each case makes HasVector below tell what this one call wrote, not what
        // an earlier case left.
        Engine::MaterialPropertyBlock block;
        Utility::UpdatePlayingData(block, lastClip, 3, 4, 0.5f, currClip, 5, 6, 0.25f, duration, progress);
        ExpectVector(block.GetVector(Defines::ShaderPropIDCrossFadeData), c["expect"]["vector"], name);
        ExpectVector(block.GetVector(Defines::ShaderPropIDCurrClipFrameData), {5, 6, 7, 0.25f}, name);
        EXPECT_EQ(block.HasVector(Defines::ShaderPropIDLastClipFrameData), blending) << name;
        if (blending) ExpectVector(block.GetVector(Defines::ShaderPropIDLastClipFrameData), {3, 4, 100, 0.5f}, name);
    }
}

TEST(GPUSkinningUtilityTest, KeywordsPerQualityAsTheReference) {
    for (const auto& c : FrameRuleCases().at("keywords")) {
        Engine::Material material("m", "GPUSkinning");
        // Whatever was on before, the walk leaves exactly the quality's set.
        for (const char* keyword : {Defines::KeywordQualityHigh, Defines::KeywordQualityMedium, "OTHER"}) {
            material.EnableKeyword(keyword);
        }
        Utility::UpdateKeyword(&material, static_cast<Data::Quality>(c["quality"].get<int>()));
        // The two lists are compared in order, so the expected names are sorted after "OTHER"
        // joins them. "OTHER" is no quality keyword and has to survive the update.
        std::vector<std::string> on(material.ShaderKeywords().begin(), material.ShaderKeywords().end());
        std::vector<std::string> expected = c["expect"]["keywords"];
        expected.push_back("OTHER");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(on, expected) << c["name"].get<std::string>();
    }
    // A null material is accepted; the check is that the call returns.
    Utility::UpdateKeyword(nullptr, Data::Quality::High);
}

TEST(GPUSkinningUtilityTest, NormalizedTimeAsTheReference) {
    for (const auto& c : FrameRuleCases().at("normalize")) {
        const auto clip = MakeClip(30, F(c["length"]), 2);
        EXPECT_FLOAT_EQ(Utility::NormalizeTimeToClipTime(c["clip"].get<bool>() ? &clip : nullptr, F(c["normalizedTime"])),
                        F(c["expect"]["time"]))
            << c["name"].get<std::string>();
    }
}

TEST(GPUSkinningUtilityTest, TimesNoTableCanHoldStayInsideIt) {
    // With the largest float as fps, a product with 1.5 overflows to infinity and with -1.5 to
    // minus infinity. The three expectations together keep both indices within 0..4, the range of
    // a clip of five frames.
    const auto clip = MakeClip(std::numeric_limits<float>::max(), 2, 5);
    for (const float time : {std::numeric_limits<float>::quiet_NaN(), 1.5f, -std::numeric_limits<float>::infinity(),
                             -1.5f}) {
        std::int32_t last = -1, curr = -1;
        float factor = 0;
        Utility::GetFrameData(&clip, time, last, curr, factor);
        EXPECT_GE(last, 0) << time;
        EXPECT_LE(curr, 4) << time;
        EXPECT_LE(last, curr) << time;
    }
}

TEST(GPUSkinningUtilityTest, PreviousClipDataStaysWhenTheFadeStops) {
    const auto last = MakeClip(30, 1, 31, 100);
    const auto curr = MakeClip(30, 1, 31, 7);
    Engine::MaterialPropertyBlock block;
    Utility::UpdatePlayingData(block, &last, 1, 2, 0.5f, &curr, 0, 1, 0.5f, 1.0f, 0.5f);
    // Progress 1.5 is past the duration of 1, so this call does not touch the previous clip's
    // vector. Frames 8 and 9 never arrive, and the block still holds 1 and 2 from the call made
    // during the fade.
    Utility::UpdatePlayingData(block, &last, 8, 9, 0.25f, &curr, 0, 1, 0.5f, 1.0f, 1.5f);
    ExpectVector(block.GetVector(Defines::ShaderPropIDLastClipFrameData), {1, 2, 100, 0.5f}, "after the fade");
    ExpectVector(block.GetVector(Defines::ShaderPropIDCrossFadeData), {0, 1, 0, 0}, "after the fade");
}

// Joints need scene transforms.
class GPUSkinningJointTest : public EngineTest::EngineFixture {
protected:
    // The clip gets one joint motion, with one transform per frame. It therefore drives only the
    // first joint of a list.
    static Data::SkinningAnimationClip JointClip(std::vector<Data::JointTransform> transforms) {
        auto clip = MakeClip(30, 1, static_cast<int>(transforms.size()));
        clip.jointMotions.push_back({std::move(transforms)});
        return clip;
    }

    Engine::Transform& NewJoint(const char* name) { return Engine::SceneObject::Create(name).GetTransform(); }
};

void ExpectQuaternion(const Engine::Quaternion& actual, const Engine::Quaternion& expected) {
    // q and -q are one rotation.
    EXPECT_NEAR(std::abs(Engine::Quaternion::Dot(actual, expected)), 1.0f, 1e-5f)
        << actual.x << " " << actual.y << " " << actual.z << " " << actual.w;
}

TEST_F(GPUSkinningJointTest, PosesClampFactorsAndTakeTheShortWay) {
    // The sine and cosine of 45 degrees, the half angle of a quarter turn, so (0, s, 0, s) is 90
    // degrees about y.
    const float s = std::sqrt(0.5f);
    // Frame 1 is a quarter turn about y written with the sign flipped.
    const auto curr = JointClip({{{0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}}, {{2, 4, 0}, {0, -s, 0, -s}, {3, 1, 1}}});
    const auto last = JointClip({{{10, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}}, {{20, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}}});
    Engine::Transform& joint = NewJoint("hand");
    Engine::Transform& extra = NewJoint("no motion");
    extra.SetLocalPosition({7, 7, 7});
    // The second joint has no motion in either clip, and its position must still be (7, 7, 7)
    // after the updates.
    const std::vector<Engine::WeakRef<Engine::Transform>> joints{joint, extra};

    const struct {
        const char* name;
        float factor;
        Engine::Vector3 position;
        Engine::Vector3 scale;
        float yDegrees;
    } cases[] = {{"half way", 0.5f, {1, 2, 0}, {2, 1, 1}, 45}, {"past 1", 1.75f, {2, 4, 0}, {3, 1, 1}, 90},
                 {"below 0", -0.5f, {0, 0, 0}, {1, 1, 1}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a previous clip the pose comes from the current clip alone. At 0.5 the rotation
        // must reach 45 degrees; blending straight to the flipped quaternion would go the long way
        // round and give -135. Factors 1.75 and -0.5 act as 1 and 0.
        Utility::UpdateJoints(joints, nullptr, 0, 0, 0, &curr, 0, 1, c.factor, 0, 0);
        EngineTest::ExpectNear(joint.LocalPosition(), c.position);
        EngineTest::ExpectNear(joint.LocalScale(), c.scale);
        ExpectQuaternion(joint.LocalRotation(), Engine::Quaternion::Euler(0, c.yDegrees, 0));
    }
    EngineTest::ExpectNear(extra.LocalPosition(), {7, 7, 7});

    // A quarter of the way from the previous clip's pose (15, 0, 0) to the
    // current one (1, 2, 0), clamped the same way.
    Utility::UpdateJoints(joints, &last, 0, 1, 0.5f, &curr, 0, 1, 0.5f, 0.25f, 1.0f);
    EngineTest::ExpectNear(joint.LocalPosition(), {11.5f, 0.5f, 0});
    Utility::UpdateJoints(joints, &last, 0, 1, 0.5f, &curr, 0, 1, 0.5f, 3.0f, 1.0f);  // fade over
    EngineTest::ExpectNear(joint.LocalPosition(), {1, 2, 0});
}

}  // namespace
}  // namespace Framework::GPUSkinning::Rendering
