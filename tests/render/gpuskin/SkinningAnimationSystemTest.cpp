/*
 * Checks the skinning animation evaluator: which frames a clip time selects, how times and fades
 * advance, and how joints, root motion and renderers follow. The first tests call the utility
 * functions directly on a hand-built clip blob, partly against cases from shared JSON data. The
 * later ones mostly put entities into a world, run updates and read the components back. The
 * numbers rest on one order: an update picks frames and the fade factor from the stored times
 * first, and only then moves those times on. At 10 fps, time 0.35 therefore shows frames 3 and 4.
 */
#include "platform/engine/services/Console.h"
#include "render/gpuskin/ecs/SkinningAnimationEvaluatorUtility.h"

#include "render/gpuskin/EntityFixture.h"
#include "render/gpuskin/FrameRuleCases.h"
#include "support/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace Framework::GPUSkinning::Testing {
namespace {

using ECS::SkinningAnimationEvaluator;
using ECS::SkinningAnimationEvaluatorUtility;
using ECS::SkinningAnimationRenderer;
using ECS::SkinningAnimationSystemDeltaTime;

// Narrows JSON numbers to the evaluator's own precision, so inputs and expectations are rounded
// alike. A value that is not a number throws, which fails the test instead of reading as zero.
float F(const nlohmann::json& value) { return value.get<float>(); }

// Each case goes through two routes, the bare lookup and then a full evaluation, and both must
// give the same frame pair.
TEST(SkinningAnimationEvaluatorTest, FrameLookupFollowsTheReference) {
    for (const auto& c : FrameRuleCases().at("frames")) {
        const auto blob = MakeBlob({MakeClipBlob(F(c["fps"]), F(c["length"]), c["frameCount"].get<int>())});
        SkinningAnimationEvaluator e = Playing(0, F(c["time"]));
        // The previous clip gets the same clip and time as the current one, so one expected frame
        // pair serves both halves of the evaluator.
        e.LastClipIndex = 0;
        e.LastClipTime = F(c["time"]);
        // Without a clip the evaluator does nothing, so the lookup is asked directly.
        const std::int32_t clip = c["clip"].get<bool>() ? 0 : -1;
        // The outputs start at -1 so that a lookup which writes nothing cannot pass for one that
        // returns frame 0.
        std::int32_t last = -1, curr = -1;
        float factor = -1;
        SkinningAnimationEvaluatorUtility::GetFrameData(blob->Clips, clip, F(c["time"]), last, curr, factor);
        const std::string name = c["name"];
        EXPECT_EQ(last, c["expect"]["last"].get<int>()) << name;
        EXPECT_EQ(curr, c["expect"]["curr"].get<int>()) << name;
        EXPECT_FLOAT_EQ(factor, F(c["expect"]["factor"])) << name;
        if (clip == -1) continue;
        // A delta of zero leaves the clip times where the case put them.
        SkinningAnimationEvaluatorUtility::UpdateAnimation(e, blob->Clips, 0);
        EXPECT_EQ(e.CurrClipLastFrameIndex, last) << name;
        EXPECT_EQ(e.CurrClipCurrFrameIndex, curr) << name;
        EXPECT_EQ(e.LastClipLastFrameIndex, last) << name;
        EXPECT_EQ(e.LastClipCurrFrameIndex, curr) << name;
        EXPECT_FLOAT_EQ(e.CurrClipFactor, factor) << name;
    }
}

// Clip 0 plays the previous clip with the wrap mode of the case, while clip 1 is current and
// supplies the mode that decides whether the previous one moves at all.
TEST(SkinningAnimationEvaluatorTest, TimesAdvanceByEachClipsWrapModeAsTheReference) {
    for (const auto& c : FrameRuleCases().at("advance")) {
        const std::int32_t mode = c["wrapMode"].get<std::int32_t>();
        const float length = F(c["length"]);
        // The previous clip advances by its own mode, and only while the
        // current one is Once or Loop.
        for (const std::int32_t currentMode : {0, 1, 5}) {
            const auto blob = MakeBlob({MakeClipBlob(30, length, 31, mode), MakeClipBlob(30, 2, 61, currentMode)});
            SkinningAnimationEvaluator e = Playing(1, 0.5f);
            e.LastClipIndex = 0;
            e.LastClipTime = F(c["time"]);
            SkinningAnimationEvaluatorUtility::UpdateAnimation(e, blob->Clips, F(c["dt"]));
            // Mode 5 on the current clip freezes the previous clip at its starting time; modes 0
            // and 1 let it advance to the time the case expects.
            const float expected = currentMode == 5 ? F(c["time"]) : F(c["expect"]["time"]);
            EXPECT_FLOAT_EQ(e.LastClipTime, expected) << c["name"].get<std::string>() << " under mode " << currentMode;
        }
    }
}

TEST(SkinningAnimationEvaluatorTest, CrossFadeBlendsAsTheReference) {
    // The two clips differ only in their segmentation, 100 against 7, which shows whose data ended
    // up in which half of the evaluator.
    const auto blob = MakeBlob({MakeClipBlob(30, 1, 31, 1, 100), MakeClipBlob(30, 1, 31, 1, 7)});
    for (const auto& c : FrameRuleCases().at("crossFade")) {
        if (!c["curr"].get<bool>()) continue;  // nothing is evaluated without a current clip
        const std::string name = c["name"];
        SkinningAnimationEvaluator e = Playing(1);
        e.LastClipIndex = c["last"].get<bool>() ? 0 : -1;
        e.CrossFadeDuration = F(c["duration"]);
        e.CrossFadeProgress = F(c["progress"]);
        SkinningAnimationEvaluatorUtility::UpdateAnimation(e, blob->Clips, 0.01f);
        const bool blending = c["expect"]["blending"];
        EXPECT_EQ(e.useCrossFade, blending) << name;
        // Without a blend the factor is 1 and not 0, whatever progress and duration say.
        EXPECT_FLOAT_EQ(e.CrossFadeFactor, blending ? F(c["expect"]["factor"]) : 1.0f) << name;
        // The previous clip's data is filled in whenever that clip exists, even if the fade is
        // over and nothing blends.
        EXPECT_EQ(e.LastClipPixelSegmentation, c["last"].get<bool>() ? 100 : 0) << name;
        EXPECT_EQ(e.CurrClipPixelSegmentation, 7) << name;
        // Progress grows by the delta only while blending, so a finished fade stays at the
        // progress it had reached.
        EXPECT_FLOAT_EQ(e.CrossFadeProgress, F(c["progress"]) + (blending ? 0.01f : 0.0f)) << name;
    }
}

// The blob holds one clip, so 0 is the only index that names one. A bad current index stops the
// evaluation, while a bad previous index merely removes the previous clip.
TEST(SkinningAnimationEvaluatorTest, ClipIndicesNamingNoClipCountAsNone) {
    const auto blob = MakeBlob({MakeClipBlob(30, 1, 31, 1, 9)});
    struct Case {
        std::int32_t last, curr;
        bool evaluated;
    };
    for (const Case c : {Case{-1, 1, false}, Case{-1, -7, false}, Case{0, 1, false}, Case{5, 0, true},
                         Case{-3, 0, true}}) {
        SkinningAnimationEvaluator e = Playing(c.curr, 0.5f);
        e.LastClipIndex = c.last;
        e.LastClipTime = 0.5f;
        e.CrossFadeDuration = 1;
        // 77 marks fields nobody has written: it must survive a skipped evaluation, and it must be
        // replaced by 0 when only the previous clip is absent.
        e.LastClipLastFrameIndex = e.CurrClipLastFrameIndex = 77;
        SkinningAnimationEvaluatorUtility::UpdateAnimation(e, blob->Clips, 0.1f);
        LocalTransform t;
        SkinningAnimationEvaluatorUtility::UpdateRootMotion(e, blob->Clips, t, 0.1f);
        if (!c.evaluated) {
            EXPECT_EQ(e.CurrClipLastFrameIndex, 77) << c.curr;
            continue;
        }
        // Time 0.5 at 30 fps is frame 15, taken before the delta of 0.1 is added.
        EXPECT_EQ(e.CurrClipLastFrameIndex, 15);
        // The previous clip is absent: its fields are zero and nothing blends.
        EXPECT_EQ(e.LastClipLastFrameIndex, 0);
        EXPECT_EQ(e.LastClipPixelSegmentation, 0);
        EXPECT_FALSE(e.useCrossFade);
        EXPECT_EQ(e.CrossFadeFactor, 1.0f);
        // An absent clip has no wrap mode to advance by, so its time stays put despite the delta.
        EXPECT_EQ(e.LastClipTime, 0.5f);
        // Indices are kept as game code wrote them.
        EXPECT_EQ(e.LastClipIndex, c.last);
    }
}

// Tests built on this fixture count on its frame step of 0.1 seconds: at 10 fps and normal speed,
// one update moves a clip by exactly one frame.
class SkinningAnimationSystemTest : public EntityFixture {};

TEST_F(SkinningAnimationSystemTest, StoppedEvaluatorKeepsItsLastFrameForItsRenderers) {
    const auto blob = MakeBlob({MakeClipBlob(10, 2, 21, 1, 3)});
    const Entity animated = AddAnimated(blob, Playing(0, 0.35f));
    const Entity renderer = AddRenderer(animated);
    world.Update();
    // This is a copy, so the later updates cannot alter the values that they are compared with.
    const auto before = world.GetComponent<SkinningAnimationRenderer>(renderer);
    EXPECT_EQ(before.CurrClipLastFrameIndex, 3);
    EXPECT_EQ(before.CurrClipCurrFrameIndex, 4);
    EXPECT_EQ(before.CurrClipPixelSegmentation, 3);

    Evaluator(animated).isPlaying = false;
    // Read after the first update, which has already moved the time from 0.35 to about 0.45. Only
    // from here on must it stand still.
    const float time = Evaluator(animated).CurrClipTime;
    world.Update();
    world.Update();
    EXPECT_EQ(Evaluator(animated).CurrClipTime, time);
    const auto after = world.GetComponent<SkinningAnimationRenderer>(renderer);
    EXPECT_EQ(after.CurrClipLastFrameIndex, before.CurrClipLastFrameIndex);
    EXPECT_EQ(after.CurrClipCurrFrameIndex, before.CurrClipCurrFrameIndex);
    EXPECT_EQ(after.CurrClipFactor, before.CurrClipFactor);
}

// Reaching the end of a fade neither clears the previous clip nor resets the progress, which is
// why a longer duration can bring the blend back.
TEST_F(SkinningAnimationSystemTest, FadePastItsEndResumesWhenTheDurationGrows) {
    const auto blob = MakeBlob({MakeClipBlob(10, 2, 21), MakeClipBlob(10, 2, 21)});
    SkinningAnimationEvaluator start = Playing(1);
    start.LastClipIndex = 0;
    start.CrossFadeDuration = 0.25f;
    const Entity animated = AddAnimated(blob, start);
    for (int i = 0; i < 4; ++i) world.Update();  // progress 0, 0.1, 0.2 blend; 0.3 does not
    EXPECT_FALSE(Evaluator(animated).useCrossFade);
    // The fourth update finds 0.3 beyond the duration of 0.25 and adds nothing, so progress is 0.3
    // and not 0.4.
    EXPECT_NEAR(Evaluator(animated).CrossFadeProgress, 0.3f, 1e-6f);
    EXPECT_EQ(Evaluator(animated).LastClipIndex, 0);

    Evaluator(animated).CrossFadeDuration = 0.6f;
    world.Update();
    EXPECT_TRUE(Evaluator(animated).useCrossFade);
    // The stored progress of 0.3 over the new duration of 0.6 gives 0.5; the step to 0.4 follows
    // after that.
    EXPECT_NEAR(Evaluator(animated).CrossFadeFactor, 0.5f, 1e-6f);
    EXPECT_NEAR(Evaluator(animated).CrossFadeProgress, 0.4f, 1e-6f);
}

TEST_F(SkinningAnimationSystemTest, RendererCopiesItsEvaluatorAndKeepsItsDataOnceTheEvaluatorIsGone) {
    const auto blob = MakeBlob({MakeClipBlob(10, 2, 21, 1, 4), MakeClipBlob(10, 2, 21, 1, 8)});
    SkinningAnimationEvaluator start = Playing(1, 0.55f);
    start.LastClipIndex = 0;
    start.LastClipTime = 1.25f;
    start.CrossFadeDuration = 1;
    start.CrossFadeProgress = 0.5f;
    start.DissolveParam = 0.75f;
    const Entity animated = AddAnimated(blob, start);
    const Entity renderer = AddRenderer(animated);
    world.Update();
    const auto& e = Evaluator(animated);
    const auto r = world.GetComponent<SkinningAnimationRenderer>(renderer);
    // At 10 fps the previous clip's time of 1.25 lies between frames 12 and 13, and the current
    // clip's 0.55 between 5 and 6. The third number of each row is the segmentation of that clip.
    EXPECT_EQ((std::vector<std::int32_t>{r.LastClipLastFrameIndex, r.LastClipCurrFrameIndex, r.LastClipPixelSegmentation,
                                         r.CurrClipLastFrameIndex, r.CurrClipCurrFrameIndex, r.CurrClipPixelSegmentation}),
              (std::vector<std::int32_t>{12, 13, 4, 5, 6, 8}));
    // Exact comparison is right here, because the renderer takes over the evaluator's floats
    // without recomputing them.
    EXPECT_EQ(r.LastClipFactor, e.LastClipFactor);
    EXPECT_EQ(r.CurrClipFactor, e.CurrClipFactor);
    EXPECT_EQ(r.CrossFadeFactor, 0.5f);
    EXPECT_EQ(r.DissolveFactor, 0.75f);
    EXPECT_TRUE(r.useCrossFade);

    // The reference e belongs to this entity, so each check that reads it has to come before this
    // call.
    world.DestroyEntity(animated);
    world.Update();
    const auto kept = world.GetComponent<SkinningAnimationRenderer>(renderer);
    EXPECT_EQ(kept.CurrClipCurrFrameIndex, 6);
    EXPECT_EQ(kept.DissolveFactor, 0.75f);
}

TEST_F(SkinningAnimationSystemTest, OverrideDeltaReplacesTheFrameDeltaAndItsSingletonGoesInTheSameUpdate) {
    // The clip is 100 seconds long, so no time in this test gets near its end and the sums stay
    // plain.
    const auto blob = MakeBlob({MakeClipBlob(10, 100, 1001, 0)});
    const Entity animated = AddAnimated(blob, Playing(0));
    // The override is static and so lives outside the world. It takes effect in the very next
    // update, giving 0.5 where the frame step would give 0.1.
    ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime = 0.5f;
    world.Update();
    EXPECT_FLOAT_EQ(Evaluator(animated).CurrClipTime, 0.5f);
    ASSERT_TRUE(world.HasSingleton<SkinningAnimationSystemDeltaTime>());
    EXPECT_EQ(world.GetName(world.GetSingletonEntity<SkinningAnimationSystemDeltaTime>()), "");

    ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime = 2.0f;
    world.Update();
    EXPECT_FLOAT_EQ(Evaluator(animated).CurrClipTime, 2.5f);
    // A changed override value updates the singleton that is already there; a second one would
    // make the lookup by type ambiguous.
    EXPECT_EQ(world.CountOf<SkinningAnimationSystemDeltaTime>(), 1u);

    ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime.reset();
    world.Update();
    EXPECT_FALSE(world.HasSingleton<SkinningAnimationSystemDeltaTime>());
    // The update that removes the singleton already uses the frame step again: 2.5 + 0.1.
    EXPECT_FLOAT_EQ(Evaluator(animated).CurrClipTime, 2.6f);
}

TEST_F(SkinningAnimationSystemTest, SpeedScalesTheDelta) {
    const auto blob = MakeBlob({MakeClipBlob(10, 100, 1001, 0)});
    SkinningAnimationEvaluator start = Playing(0);
    start.Speed = -0.5f;
    const Entity animated = AddAnimated(blob, start);
    // A start at 1 leaves room to run backwards: 0.1 times the speed of -0.5 takes the time to
    // 0.95.
    Evaluator(animated).CurrClipTime = 1;
    world.Update();
    EXPECT_FLOAT_EQ(Evaluator(animated).CurrClipTime, 0.95f);
}

// Covers two separate rules: the system poses joints even for a culled instance, and a joint's
// scale goes into the matrix while the transform's own scale is left alone.
TEST_F(SkinningAnimationSystemTest, JointsArePosedWhileCulledWithScaleOnlyInThePostTransformMatrix) {
    const auto blob = MakeBlob({MakeClipBlob(10, 2, 21, 1, 0, 2)});
    SkinningAnimationEvaluator start = Playing(0, 0.25f);  // between frames 2 and 3
    start.CullingMode = static_cast<std::int32_t>(Data::CullingMode::CullCompletely);
    const Entity animated = AddAnimated(blob, start);
    AddRenderer(animated);
    // The instance has one renderer left as created and one made invisible, and its joints must be
    // posed in spite of it.
    world.GetComponent<SkinningAnimationRenderer>(AddRenderer(animated)).visible = false;
    // Joints take their index from the order in which they are added. This one uses up index 0, so
    // "head" reads joint 1, which shows as y = 1 below.
    AddJointTarget(animated, "hand");
    const Entity head = AddJointTarget(animated, "head");
    auto& transform = world.GetComponent<LocalTransform>(head);
    transform.Scale = 4;
    auto& matrix = world.GetComponent<PostTransformMatrix>(head).Value;
    // The rotation and the scale of 5 differ from anything the clip supplies, so keeping or
    // replacing either part shows in the result.
    matrix = Engine::Matrix4x4::TRS({7, 8, 9}, Engine::Quaternion::AngleAxis(90, {1, 0, 0}), {5, 5, 5});

    world.Update();
    const float t = Evaluator(animated).CurrClipFactor;
    EXPECT_NEAR(t, 0.5f, 1e-5f);
    const auto& after = world.GetComponent<LocalTransform>(head);
    // Halfway between frames 2 and 3 the position is 2.5, and the expected turn of 25 degrees fits
    // the same point.
    EXPECT_NEAR(after.Position.x, 2.5f, 1e-5f);
    EXPECT_NEAR(after.Position.y, 1.0f, 1e-6f);
    EXPECT_NEAR(Engine::Quaternion::Angle(after.Rotation, Engine::Quaternion::AngleAxis(25, {0, 1, 0})), 0, 1e-2f);
    EXPECT_EQ(after.Scale, 4.0f);
    // Translation and rotation of the matrix stay; its scale becomes the joint's.
    const Engine::Matrix4x4 expected =
        Engine::Matrix4x4::TRS({7, 8, 9}, Engine::Quaternion::AngleAxis(90, {1, 0, 0}), {3.5f, 7, 10.5f});
    const auto& got = world.GetComponent<PostTransformMatrix>(head).Value;
    for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], expected.m[i], 1e-5f) << i;

    // The step itself skips a culled instance unless it always animates.
    LocalTransform direct;
    PostTransformMatrix directMatrix;
    // The last argument says whether the instance is visible. With false and CullCompletely the
    // transform must keep its default position.
    SkinningAnimationEvaluatorUtility::UpdateJoint(direct, directMatrix, Evaluator(animated), blob->Clips, 0, false);
    EXPECT_EQ(direct.Position, Engine::Vector3{});
    Evaluator(animated).CullingMode = static_cast<std::int32_t>(Data::CullingMode::AlwaysAnimate);
    SkinningAnimationEvaluatorUtility::UpdateJoint(direct, directMatrix, Evaluator(animated), blob->Clips, 0, false);
    EXPECT_NE(direct.Position, Engine::Vector3{});
}

// UpdateJoint trusts the evaluator's factor but checks the joint and frame indices against the
// blob before it reads.
TEST_F(SkinningAnimationSystemTest, JointFactorsAreUsedUnclampedAndIndicesPastTheBlobAreSkipped) {
    const auto blob = MakeBlob({MakeClipBlob(10, 2, 21, 1, 0, 1)});
    SkinningAnimationEvaluator e = Playing(0);
    e.CurrClipLastFrameIndex = 2;
    e.CurrClipCurrFrameIndex = 3;
    e.CurrClipFactor = 1.5f;
    LocalTransform t;
    PostTransformMatrix m;
    SkinningAnimationEvaluatorUtility::UpdateJoint(t, m, e, blob->Clips, 0, true);
    // Frames 2 and 3 with factor 1.5 extrapolate to 2 + 1.5 * (3 - 2) = 3.5; a clamped factor
    // would stop at 3.
    EXPECT_FLOAT_EQ(t.Position.x, 3.5f);
    // The blob has one joint and frames 0 to 20, so every pair has one index just outside or below
    // zero. A skipped joint leaves the transform as it was, not reset.
    for (const auto& [joint, frame] : {std::pair{1, 3}, std::pair{0, 21}, std::pair{-1, 3}, std::pair{0, -2}}) {
        LocalTransform untouched{{9, 9, 9}, {}, 1};
        e.CurrClipCurrFrameIndex = frame;
        SkinningAnimationEvaluatorUtility::UpdateJoint(untouched, m, e, blob->Clips, joint, true);
        EXPECT_EQ(untouched.Position, (Engine::Vector3{9, 9, 9})) << joint << " " << frame;
    }
}

TEST_F(SkinningAnimationSystemTest, TargetInTwoJointBuffersIsRefusedAndNotPosedByTheSecond) {
    const auto blob = MakeBlob({MakeClipBlob(10, 2, 21, 1, 0, 2)});
    // At 10 fps these times select frames 5 and 15, so the x of a target tells which evaluator
    // posed it.
    const Entity first = AddAnimated(blob, Playing(0, 0.5f));
    const Entity second = AddAnimated(blob, Playing(0, 1.5f));
    const Entity shared = AddJointTarget(first, "shared");
    EXPECT_FALSE(ECS::SkinningAnimationSystem::AddJoint(world, second, "shared", shared));
    const Entity own = AddJointTarget(second, "own");
    // The refused joint keeps its place, so "own" still reads motion 1.
    ASSERT_EQ(world.TryGetBuffer<ECS::Joint>(second)->size(), 2u);
    world.Update();
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(shared).Position.x, 5.0f);
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(own).Position.x, 15.0f);
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(own).Position.y, 1.0f);
}

// Writing the buffers directly bypasses the refusal in AddJoint, so the system itself has to
// settle who poses a target that is listed twice.
TEST_F(SkinningAnimationSystemTest, JointsWrittenStraightIntoTheBufferArePosedAndASharedTargetByOneEvaluator) {
    const auto blob = MakeBlob({MakeClipBlob(10, 2, 21, 1, 0, 2)});
    const Entity first = AddAnimated(blob, Playing(0, 0.5f));
    const Entity second = AddAnimated(blob, Playing(0, 1.5f));
    // A target needs both components, since posing writes position and rotation to one and scale
    // to the other.
    auto newTarget = [&] {
        const Entity target = world.CreateEntity();
        world.AddComponent<LocalTransform>(target);
        world.AddComponent<PostTransformMatrix>(target);
        return target;
    };
    const Entity hand = newTarget(), shared = newTarget(), own = newTarget();
    // The place in the list is the joint index: "shared" is joint 1 for the first evaluator but
    // joint 0 for the second, so its y also tells who posed it.
    world.AddBuffer<ECS::Joint>(first) = {{Engine::Entities::FixedString128("hand"), hand},
                                          {Engine::Entities::FixedString128("shared"), shared}};
    world.AddBuffer<ECS::Joint>(second) = {{Engine::Entities::FixedString128("shared"), shared},
                                           {Engine::Entities::FixedString128("own"), own}};
    int errors = 0;
    Engine::Console::SetEcho(false);
    // The handler counts errors only, through a reference to the local counter, and is dropped
    // again once the two updates are done.
    Framework::Subscription subscription = Engine::Console::LogMessageReceived().Subscribe(
        [&](std::string_view, std::string_view, Engine::LogType type) { errors += type == Engine::LogType::Error; });
    world.Update();
    world.Update();
    subscription = {};
    Engine::Console::SetEcho(true);
    // Frame 5 then 6 of the first, 15 then 16 of the second; joint j at y = j.
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(hand).Position.x, 6.0f);
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(shared).Position.x, 6.0f);
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(shared).Position.y, 1.0f);
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(own).Position.x, 16.0f);
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(own).Position.y, 1.0f);
    // Two updates see the same conflict, yet it is reported once and not every frame.
    EXPECT_EQ(errors, 1);

    // A target whose evaluator lost its buffer goes to the one still listing it.
    world.RemoveComponent<ECS::SkinningAnimationSystem::JointBuffer>(first);
    world.Update();
    // The third update samples the second evaluator at 1.7, which is frame 17, and y drops to 0
    // because the target is its joint 0.
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(shared).Position.x, 17.0f);
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(shared).Position.y, 0.0f);
}

TEST_F(SkinningAnimationSystemTest, JointNameIsCutAtAUtf8Boundary) {
    const auto blob = MakeBlob({MakeClipBlob(10, 2, 21, 1, 0, 1)});
    const Entity animated = AddAnimated(blob, Playing(0));
    std::string name(127, 'j');
    // The character fills offsets 127 to 129 of a 130-byte name. It must vanish whole, because
    // keeping only its first byte would leave invalid UTF-8.
    name += "\xE2\x82\xAC";  // a three-byte character straddling byte 128
    AddJointTarget(animated, name);
    EXPECT_EQ(world.TryGetBuffer<ECS::Joint>(animated)->front().Name.View(), std::string(127, 'j'));
}

// Plays one clip, fades into another and compares the accumulated pose with a separate calculation
// in Python, since turning and moving together has no simple closed result.
TEST_F(SkinningAnimationSystemTest, RootMotionTurnsAboutTheParentAxesAsTheReference) {
    const Engine::Vector3 move0{0, 0, 2}, turn0{0, 0.8f, 0};
    const Engine::Vector3 move1{1, 0.5f, 0}, turn1{0.3f, 0, -0.6f};
    const auto blob = MakeBlob({MakeClipBlob(10, 100, 1001, 1, 0, 0, move0, turn0),
                                MakeClipBlob(10, 100, 1001, 1, 0, 0, move1, turn1)});
    const Engine::Quaternion start = Engine::Quaternion::Euler(20, 35, 10);
    const Entity animated = AddAnimated(blob, Playing(0), LocalTransform{{}, start, 1});
    const int before = 4, after = 6;
    const float duration = 0.25f;
    for (int i = 0; i < before; ++i) world.Update();
    auto& e = Evaluator(animated);
    e.LastClipIndex = 0;
    // The old clip's time has to be saved before CurrClipTime is set to zero two lines further
    // down.
    e.LastClipTime = e.CurrClipTime;
    e.CurrClipIndex = 1;
    e.CurrClipTime = 0;
    e.CrossFadeDuration = duration;
    e.CrossFadeProgress = 0;
    // Progress values 0, 0.1 and 0.2 lie below 0.25, so three of these updates blend and the other
    // three run on clip 1 alone.
    for (int i = 0; i < after; ++i) world.Update();

    // The script gets no start position, so the entity must begin at the origin, and dt must equal
    // the fixture's step.
    const nlohmann::json args = {{"rotation", {start.x, start.y, start.z, start.w}},
                                 {"dt", 0.1}, {"before", before}, {"duration", duration}, {"after", after},
                                 {"clips", {{{"position", {move0.x, move0.y, move0.z}}, {"rotation", {turn0.x, turn0.y, turn0.z}}},
                                            {{"position", {move1.x, move1.y, move1.z}}, {"rotation", {turn1.x, turn1.y, turn1.z}}}}}};
    // Single quotes are enough for the shell, because the dumped JSON holds only numbers and fixed
    // keys without such a quote.
    const auto result = Framework::Testing::RunCommand("/usr/bin/python3 '" CORVEL_RENDER_TEST_DIR
                                                       "/gpuskin/entity_root_motion.py' '" + args.dump() + "'");
    // Stops here on failure, as parsing output that is not JSON would throw.
    ASSERT_EQ(result.status, 0);
    const auto expected = nlohmann::json::parse(result.output);
    const auto& t = world.GetComponent<LocalTransform>(animated);
    EXPECT_NEAR(t.Position.x, expected["position"][0].get<float>(), 1e-4f);
    EXPECT_NEAR(t.Position.y, expected["position"][1].get<float>(), 1e-4f);
    EXPECT_NEAR(t.Position.z, expected["position"][2].get<float>(), 1e-4f);
    const Engine::Quaternion q{expected["rotation"][0].get<float>(), expected["rotation"][1].get<float>(),
                               expected["rotation"][2].get<float>(), expected["rotation"][3].get<float>()};
    // A quaternion and its negative describe the same rotation, hence the absolute value of the
    // dot product.
    EXPECT_NEAR(std::abs(Engine::Quaternion::Dot(t.Rotation, q)), 1.0f, 1e-5f);
}

TEST_F(SkinningAnimationSystemTest, CullCompletelyStopsRootMotion) {
    const auto blob = MakeBlob({MakeClipBlob(10, 100, 1001, 1, 0, 0, {1, 0, 0}, {0, 1, 0})});
    SkinningAnimationEvaluator start = Playing(0);
    start.CullingMode = static_cast<std::int32_t>(Data::CullingMode::CullCompletely);
    const Entity animated = AddAnimated(blob, start);
    world.Update();
    EXPECT_EQ(world.GetComponent<LocalTransform>(animated).Position, Engine::Vector3{});
    Evaluator(animated).CullingMode = static_cast<std::int32_t>(Data::CullingMode::CullUpdateTransforms);
    world.Update();
    // One step of 0.1 seconds at 1 unit per second. The distance missed while culled is not made
    // up afterwards.
    EXPECT_FLOAT_EQ(world.GetComponent<LocalTransform>(animated).Position.x, 0.1f);
}

}  // namespace
}  // namespace Framework::GPUSkinning::Testing
