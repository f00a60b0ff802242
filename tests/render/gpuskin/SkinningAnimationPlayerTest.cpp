/*
 * Drives a spawned character through playing, fading, culling, quality changes and root motion,
 * then reads the outcome from property blocks, materials, joints and the transform. An update
 * evaluates the clip at the time reached so far and adds its own step afterwards, so frame data
 * trails the clock by one step and some tests make an extra update. Frame vectors hold two frame
 * numbers, the clip's pixel segmentation and a fraction; the fade vector starts with an on flag
 * and the blend.
 */
#include "render/gpuskin/SkinningAnimationPlayer.h"

#include "render/gpuskin/PlayerFixture.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Framework::GPUSkinning::Rendering {
namespace {

using Testing::ClipJson;
using Testing::ExpectVector;
using Json = nlohmann::json;

// Wrap modes as the numbers written into the asset; jump's 0 is read back below as
// Data::WrapMode::Once.
constexpr int kOnce = 0;
constexpr int kLoop = 1;

// Lengths and times in quarters of a second, so every step is exact.
Json IdleAndJump() {
    // Idle lasts 1 s at 4 fps and has 1 * 4 + 1 = 5 frames; jump has 2 * 4 + 1 = 9, so its last
    // frame number is 8. The 64 comes back as the third component of jump's frame vectors, where
    // idle has 0.
    return Testing::AssetJson({ClipJson("idle", 1.0f, 4, 5, kLoop), ClipJson("jump", 2.0f, 4, 9, kOnce, 1, false, 64)});
}

class SkinningAnimationPlayerTest : public Testing::PlayerFixture {};

TEST_F(SkinningAnimationPlayerTest, PlayAtNormalizedTimeOneOnOnceShowsTheLastFrame) {
    auto c = Spawn(IdleAndJump());
    EXPECT_TRUE(c.player->IsPlaying());
    ExpectVector(c.CurrFrame(), {0, 0, 0, 0});  // the default clip, evaluated on creation
    // Play evaluates at once, without an update. Normalized time 1 is 2 s, and 2 * 4 = frame 8,
    // the end of the clip instead of a wrap to 0.
    c.player->Play(1, 1.0f);
    ExpectVector(c.CurrFrame(), {8, 8, 64, 1});
    EXPECT_FLOAT_EQ(c.player->NormalizedTime(), 1);
    EXPECT_EQ(c.player->WrapMode(), Data::WrapMode::Once);
    c.player->UpdateTime(0.25f);
    ExpectVector(c.CurrFrame(), {8, 8, 64, 1});
    // 0.25 of 2 s is 0.5 s, and 0.5 * 4 is frame 2. Unlike CrossFade in the next test, Play does
    // move the clip that is already current.
    c.player->Play("jump", 0.25f);
    ExpectVector(c.CurrFrame(), {2, 2, 64, 0});
}

TEST_F(SkinningAnimationPlayerTest, CrossFadeToTheCurrentClipNeitherRestartsNorBlends) {
    auto c = Spawn(IdleAndJump());
    c.player->UpdateTime(0.25f);
    c.player->UpdateTime(0.25f);
    c.player->CrossFade(0, 0.5f);
    c.player->CrossFade("idle", 0.5f);
    EXPECT_FLOAT_EQ(c.player->NormalizedTime(), 0.5f);
    // Evaluates 0.5 s, so frame 0.5 * 4 = 2, before adding its own step.
    c.player->UpdateTime(0.25f);
    ExpectVector(c.CurrFrame(), {2, 2, 0, 0});
    ExpectVector(c.CrossFade(), {0, 1, 0, 0});
    Engine::MaterialPropertyBlock block;
    c.renderers[0]->GetPropertyBlock(block);
    EXPECT_FALSE(block.HasVector(Defines::ShaderPropIDLastClipFrameData));
}

TEST_F(SkinningAnimationPlayerTest, FadeFromLoopIntoOnceKeepsWrappingTheSource) {
    auto c = Spawn(IdleAndJump());
    for (int i = 0; i < 3; ++i) c.player->UpdateTime(0.25f);
    // The source stands at 0.75 s, frame 3. Its next step reaches 1 s and wraps to frame 0,
    // although the player's own wrap mode is now Once.
    c.player->CrossFade(1, 2.0f);
    EXPECT_EQ(c.player->WrapMode(), Data::WrapMode::Once);
    // Blend is fade time over duration, so the second step sees 0.25 / 2 = 0.125 and the first
    // still sees 0.
    const struct {
        float lastFrame, blend, currFrame;
    } steps[] = {{3, 0, 0}, {0, 0.125f, 1}, {1, 0.25f, 2}, {2, 0.375f, 3}};
    for (const auto& s : steps) {
        c.player->UpdateTime(0.25f);
        ExpectVector(c.LastFrame(), {s.lastFrame, s.lastFrame, 0, 0});
        ExpectVector(c.CrossFade(), {1, s.blend, 0, 0});
        ExpectVector(c.CurrFrame(), {s.currFrame, s.currFrame, 64, 0});
    }
    // Past the duration the fade ends and its data stays as it was.
    for (int i = 0; i < 5; ++i) c.player->UpdateTime(0.25f);
    ExpectVector(c.CrossFade(), {1, 1, 0, 0});  // progress 2 of 2 still blends
    // The tenth update since the fade began sees 2.25 s of fade time, past the duration of 2, so
    // the flag drops to 0 while the blend stays at 1.
    c.player->UpdateTime(0.25f);
    ExpectVector(c.CrossFade(), {0, 1, 0, 0});
    ExpectVector(c.CurrFrame(), {8, 8, 64, 1});
}

TEST_F(SkinningAnimationPlayerTest, CullingModesWhileInvisible) {
    Json asset = Testing::AssetJson({ClipJson("walk", 1.0f, 4, 5, kLoop, 1, true, 0, {0, 0, 1})});
    const struct {
        Data::CullingMode mode;
        bool animates;  // property blocks and joints
        bool moves;     // root motion
    } cases[] = {{Data::CullingMode::AlwaysAnimate, true, true},
                 {Data::CullingMode::CullUpdateTransforms, false, true},
                 {Data::CullingMode::CullCompletely, false, false}};
    for (const auto& m : cases) {
        SCOPED_TRACE(static_cast<int>(m.mode));
        auto c = Spawn(asset, 1, 1, [&](Testing::Character& ch) { ch.player->cullingMode = m.mode; });
        c.renderers[0]->SetVisible(false);
        // Clears what creation wrote and puts the joint where the clip does not, so whatever is
        // found afterwards came from the hidden frame.
        c.renderers[0]->SetPropertyBlock({});
        c.joints[0]->SetLocalPosition({9, 9, 9});
        const Engine::Vector3 start = c.player->GetTransform().LocalPosition();
        const float time = c.player->NormalizedTime();
        Frames(1);
        EXPECT_EQ(c.renderers[0]->HasPropertyBlock(), m.animates);
        EXPECT_EQ(c.joints[0]->LocalPosition() != Engine::Vector3({9, 9, 9}), m.animates);
        EXPECT_EQ(c.player->GetTransform().LocalPosition() != start, m.moves);
        EXPECT_GT(c.player->NormalizedTime(), time);  // the clock always runs

        // Once visible again, one frame must restore blocks and joints in each of the three modes.
        c.renderers[0]->SetVisible(true);
        Frames(1);
        EXPECT_TRUE(c.renderers[0]->HasPropertyBlock());
        EXPECT_EQ(c.joints[0]->LocalPosition() != Engine::Vector3({9, 9, 9}), true);
    }
}

TEST_F(SkinningAnimationPlayerTest, ARendererWithoutMaterialsStopsOnlyTheKeywordWalk) {
    Json asset = Testing::AssetJson({ClipJson("idle", 1.0f, 4, 5, kLoop)}, 3);
    // Textures must get past both the null slot and the empty renderer 1. The keyword walk gets
    // past the null slot too, but ends at renderer 1 and so does not reach renderer 2.
    auto c = Spawn(asset, 3, 1, [&](Testing::Character& ch) {
        ch.renderers[0]->SetSharedMaterials({nullptr, ch.materials[0]});  // a gap first
        ch.renderers[1]->SetSharedMaterials({});
    });
    for (std::size_t i : {0u, 2u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.materials[i]->GetTexture("_GPUSkinningTransformTexture"), shelf.Find("bake" + std::to_string(i)));
        // An unset parameter becomes zeros through value_or and fails the comparison, instead of
        // an empty optional being read.
        ExpectVector(c.materials[i]->GetVector("_GPUSkinningTransformTextureParams").value_or(Engine::Vector4{}),
                     {1.0f / 64, 1.0f / 32, 12, 0});
    }
    const auto keywords = [&](std::size_t i) {
        return std::vector<std::string>(c.materials[i]->ShaderKeywords().begin(), c.materials[i]->ShaderKeywords().end());
    };
    EXPECT_EQ(keywords(0), (std::vector<std::string>{Defines::KeywordQualityHigh, Defines::KeywordQualityLow}));
    EXPECT_TRUE(keywords(2).empty());
    // Medium takes the place of High while Low stays set.
    c.player->SetQuality(Data::Quality::Medium);
    EXPECT_EQ(keywords(0), (std::vector<std::string>{Defines::KeywordQualityLow, Defines::KeywordQualityMedium}));
    EXPECT_TRUE(keywords(2).empty());
    // Frame data still reaches every renderer.
    c.player->UpdateTime(0.25f);
    c.player->UpdateTime(0.25f);
    for (std::size_t i = 0; i < 3; ++i) ExpectVector(c.CurrFrame(i), {1, 1, 0, 0});
}

TEST_F(SkinningAnimationPlayerTest, StatesResolveByFirstExactNameAndUnknownOnesDoWhatTheyMean) {
    // The three lengths differ, so the playing clip's length tells which clip a name led to.
    Json asset = Testing::AssetJson({ClipJson("idle", 1.0f, 4, 5, kLoop), ClipJson("run", 0.5f, 4, 3, kLoop),
                                     ClipJson("sprint", 0.25f, 4, 2, kLoop)});
    asset["states"] = {{{"stateName", "Idle"}, {"clipIndex", 0}},
                       {{"stateName", "Run"}, {"clipIndex", 1}},
                       {{"stateName", "Run"}, {"clipIndex", 2}}};
    auto c = Spawn(asset);
    // The leftover entry shows that GetClipNames replaces the vector's content instead of
    // appending to it.
    std::vector<std::string> names{"stale"};
    c.player->GetClipNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"idle", "run", "sprint"}));
    // The first of two equal state names wins. Lower-case run finds nothing, as clip names are not
    // searched.
    EXPECT_EQ(c.player->GetClipIndex("Run"), 1);
    EXPECT_EQ(c.player->GetClipIndex("run"), -1);
    c.player->Play("Run");
    EXPECT_FLOAT_EQ(c.player->GetPlayingClipLength(), 0.5f);
    // Play with an unknown name changes nothing, so Run's 0.5 s remains.
    c.player->Play("Walk");
    EXPECT_FLOAT_EQ(c.player->GetPlayingClipLength(), 0.5f);

    // A fade to no clip leaves the player without one until the next request.
    c.player->CrossFade("Walk", 0.25f);
    EXPECT_TRUE(c.player->IsPlaying());
    EXPECT_FLOAT_EQ(c.player->GetPlayingClipLength(), 0);
    EXPECT_FLOAT_EQ(c.player->NormalizedTime(), 0);
    const Engine::Vector4 held = c.CurrFrame();
    c.player->UpdateTime(0.25f);
    ExpectVector(c.CurrFrame(), held);
    // There is no source clip to blend from, so Idle starts with the fade flag at 0.
    c.player->CrossFade("Idle", 0.25f);
    EXPECT_FLOAT_EQ(c.player->GetPlayingClipLength(), 1);
    ExpectVector(c.CrossFade(), {0, 1, 0, 0});
}

TEST_F(SkinningAnimationPlayerTest, WithoutAUsableAssetThereAreNoClips) {
    const struct {
        const char* name;
        Json asset;
        int renderers;
        bool error;
    } cases[] = {{"no asset", nullptr, 1, false}, {"fewer textures than renderers", IdleAndJump(), 2, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        console.clear();
        auto c = Spawn(k.asset, k.renderers);
        std::vector<std::string> names;
        c.player->GetClipNames(names);
        EXPECT_TRUE(names.empty());
        EXPECT_FALSE(c.player->IsPlaying());
        c.player->Play(0);
        c.player->CrossFade(1, 0.5f);
        Frames(1);
        EXPECT_FALSE(c.player->IsPlaying());
        EXPECT_FALSE(c.renderers[0]->HasPropertyBlock());
        // Tests for an empty console first, since console[0] must not be read without an entry.
        EXPECT_EQ(!console.empty() && console[0].type == Engine::LogType::Error, k.error);
    }
}

TEST_F(SkinningAnimationPlayerTest, JointsFollowTheClipAndSkipWhatHasNoMotion) {
    // One joint motion for two joints.
    auto c = Spawn(Testing::AssetJson({ClipJson("idle", 1.0f, 4, 5, kLoop, 1)}), 1, 2);
    // The helper's motions put joint j at (frame, j, 0), so (5, 5, 5) can only survive if joint 1
    // is left alone.
    c.joints[1]->SetLocalPosition({5, 5, 5});
    c.player->UpdateTime(0.25f);
    c.player->UpdateTime(0.125f);  // evaluates time 0.25: frame 1
    EngineTest::ExpectNear(c.joints[0]->LocalPosition(), {1, 0, 0});
    c.player->UpdateTime(0.25f);  // time 0.375: half way to frame 2
    EngineTest::ExpectNear(c.joints[0]->LocalPosition(), {1.5f, 0, 0});
    EngineTest::ExpectNear(c.joints[1]->LocalPosition(), {5, 5, 5});
}

TEST_F(SkinningAnimationPlayerTest, RootMotionMatchesTheReference) {
    const Json clips = {{{"position", {0, 0, 2}}, {"rotation", {0, 90, 0}}},
                        {{"position", {1, 0.5, 0}}, {"rotation", {20, 0, 45}}}};
    Json asset = Testing::AssetJson({ClipJson("walk", 1.0f, 4, 5, kLoop, 1, true, 0, clips[0]["position"], clips[0]["rotation"]),
                                     ClipJson("turn", 1.0f, 4, 5, kLoop, 1, true, 0, clips[1]["position"], clips[1]["rotation"])});
    auto c = Spawn(asset, 1, 1, [](Testing::Character& ch) {
        ch.player->speed = 2;
        ch.player->GetTransform().SetLocalRotation(Engine::Quaternion::Euler(0, 30, 0));
    });
    Frames(3);
    c.player->CrossFade(1, 0.5f);
    Frames(5);

    // These values repeat the yaw, frame counts, fade duration and velocities used above; change
    // both together, or the reference describes a different run.
    const Json args = {{"yaw", 30}, {"dt", 0.2}, {"before", 3}, {"duration", 0.5}, {"after", 5}, {"clips", clips}};
    // The JSON contains no single quote, so single quotes carry it through the shell as one
    // argument.
    const auto result = Framework::Testing::RunCommand("/usr/bin/python3 '" CORVEL_RENDER_TEST_DIR
                                                       "/gpuskin/root_motion.py' '" + args.dump() + "'");
    ASSERT_EQ(result.status, 0);
    const Json expected = Json::parse(result.output);
    const Engine::Transform& transform = c.player->GetTransform();
    EngineTest::ExpectNear(transform.LocalPosition(), {expected["position"][0], expected["position"][1], expected["position"][2]});
    const Engine::Quaternion q{expected["rotation"][0], expected["rotation"][1], expected["rotation"][2],
                               expected["rotation"][3]};
    // q and -q are the same rotation, hence the absolute value of the dot product.
    EXPECT_NEAR(std::abs(Engine::Quaternion::Dot(transform.LocalRotation(), q)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace Framework::GPUSkinning::Rendering
