/*
 * Runs tween components and the clip queue on one scene object with a manual clock, and checks the
 * frame in which values arrive and events fire. A test adds components to the fixture's object,
 * starts a tween, steps frames of 0.1 s and reads the transform back. Play on a move, rotation or
 * scale already counts one step, so a tween of 1 s ends after nine further frames, not ten. The
 * completion handlers add to one shared counter.
 */
#include "media/tween/TweenAnimation.h"
#include "media/tween/TweenClip.h"
#include "media/tween/TweenComponents.h"

#include "framework/reference/ReferencePool.h"
#include "media/MediaTypes.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// Frames of 0.1 s on the fixture's manual clock.
class TweenTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Framework::RegisterMediaTypes();
        object = &Engine::SceneObject::Create("tweened");
        // A tween's first step, inside Play, adds the last frame's 0.1 s.
        Frames(1);
    }
    Vector3 Position() const { return object->GetTransform().Position(); }

    template <class T>
    T& Add() {
        return object->AddComponent<T>();
    }

    Engine::SceneObject* object = nullptr;
    int completions = 0;

public:
    // Public because a test body is a class derived from this fixture, and the language does not
    // let it form &TweenTest::OnMoved from a protected member of its base.
    void OnMoved(MoveComponent*) { ++completions; }
    void OnDone() { ++completions; }
};

TEST_F(TweenTest, MoveEasesAndCompletesInTheFrameTheTimerReachesTheEnd) {
    const struct {
        EaseType ease;
        float afterOneSecond;
    } cases[] = {{EaseType::Line, 5}, {EaseType::EaseIn, 2.5f}, {EaseType::EaseOut, 7.5f}};
    // 10 units at speed 5 take 2 s. Play's step and nine frames make 1 s, half way: linear gives
    // 10 * 0.5 = 5, ease-in 10 * 0.25 = 2.5, ease-out 10 * (1 - 0.25) = 7.5.
    for (const auto& c : cases) {
        object->GetTransform().SetPosition({0, 0, 0});
        auto& move = Add<MoveComponent>();
        move.CompletEvent().Add(Framework::MakeDelegate<&TweenTest::OnMoved>(this));
        completions = 0;
        move.EaseType = c.ease;
        move.Speed = 5;
        move.Play({10, 0, 0});
        EXPECT_TRUE(move.IsPlaying());
        Frames(9);
        ExpectNear(Position(), {c.afterOneSecond, 0, 0});
        Frames(9);
        EXPECT_EQ(completions, 0);
        Frames(1);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(move.IsPlaying());
        ExpectNear(Position(), {10, 0, 0});
        Engine::Destroy(&move);
        Frames(1);
    }
}

TEST_F(TweenTest, ReachedTargetOrNegativeSpeedStartsNothing) {
    auto& move = Add<MoveComponent>();
    move.CompletEvent().Add(Framework::MakeDelegate<&TweenTest::OnMoved>(this));
    move.Speed = 5;
    // A distance of 1e-6 counts as arrived and logs nothing. The negative speed below does log,
    // which is why exactly one warning is expected.
    move.Play({0, 0, 0.000001f});
    EXPECT_FALSE(move.IsPlaying());
    move.Speed = -1;
    move.Play({10, 0, 0});
    EXPECT_FALSE(move.IsPlaying());
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].type, Engine::LogType::Warning);
    Frames(30);
    EXPECT_EQ(completions, 0);
    ExpectNear(Position(), {0, 0, 0});
}

TEST_F(TweenTest, LoopReturnsToItsStartAndNeverCompletes) {
    auto& move = Add<MoveComponent>();
    move.CompletEvent().Add(Framework::MakeDelegate<&TweenTest::OnMoved>(this));
    move.EaseType = EaseType::Line;
    move.LoopType = LoopType::Loop;
    move.Speed = 10;
    move.Play({10, 0, 0});
    // One pass takes 1 s, so 0.1 + 8 * 0.1 = 0.9 s gives 9. The next frame ends the pass and shows
    // the start, 0, instead of the target, 10.
    Frames(8);
    ExpectNear(Position(), {9, 0, 0});
    Frames(1);
    ExpectNear(Position(), {0, 0, 0});
    Frames(5);
    ExpectNear(Position(), {5, 0, 0});
    Frames(40);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(move.IsPlaying());
}

TEST_F(TweenTest, SecondPlayStartsFromTheCurrentValueAndSpeedZeroStays) {
    auto& move = Add<MoveComponent>();
    move.EaseType = EaseType::Line;
    move.Speed = 10;
    move.Play({10, 0, 0});
    Frames(4);
    // The first move has run 0.5 s, so x is 5 here. The new one starts from there, is again 10
    // units long, and after 0.5 s has y = 5 with x unchanged.
    move.Play({5, 10, 0});
    Frames(4);
    ExpectNear(Position(), {5, 5, 0});
    Frames(5);
    ExpectNear(Position(), {5, 10, 0});

    move.Speed = 0;
    move.Play({0, 0, 0});
    Frames(20);
    ExpectNear(Position(), {5, 10, 0});
    EXPECT_TRUE(move.IsPlaying());
}

TEST_F(TweenTest, RotateAndScaleDriveTheirValues) {
    auto& rotate = Add<RotateComponent>();
    rotate.CompletEvent().Add(Framework::MakeDelegate<&TweenTest::OnDone>(this));
    rotate.Speed = 90;
    rotate.Play({0, 90, 0});
    Frames(9);
    ExpectNear(object->GetTransform().EulerAngles(), {0, 90, 0});
    EXPECT_EQ(completions, 1);
    rotate.Play({0, 180, 0});
    Frames(9);
    ExpectNear(object->GetTransform().EulerAngles(), {0, 180, 0});
    EXPECT_EQ(completions, 2);

    auto& scale = Add<ScaleComponent>();
    scale.Speed = 1;
    scale.Play({1, 1, 2});
    Frames(4);
    ExpectNear(object->GetTransform().LocalScale(), {1, 1, 1.5f});
}

TEST_F(TweenTest, EulerAnglesReadBackWhatEulerTook) {
    // Angles are read back between 0 and 360, which is why -10 below comes back as 350. The case
    // of 89 stays just short of 90 degrees, where two of the axes would fall together.
    const Vector3 cases[] = {{30, 40, 50}, {350, 10, 200}, {0, 270, 0}, {89, 0, 0}};
    for (const Vector3& angles : cases) {
        object->GetTransform().SetEulerAngles(angles);
        ExpectNear(object->GetTransform().EulerAngles(), angles);
    }
    object->GetTransform().SetLocalEulerAngles({0, -10, 0});
    ExpectNear(object->GetTransform().LocalEulerAngles(), {0, 350, 0});
}

TEST_F(TweenTest, PlayRoutineEndsWithTheTween) {
    auto& move = Add<MoveComponent>();
    auto& host = Add<EngineTest::Probe>();
    move.EaseType = EaseType::Line;
    move.Speed = 10;
    move.Target = {10, 0, 0};
    bool ended = false;
    // The lambda captures nothing and takes references as parameters. The coroutine outlives the
    // lambda object, so captures would dangle, while the component and the flag last through the
    // frames below.
    host.StartRoutine([](MoveComponent& m, bool& done) -> Engine::Routine {
        co_await m.PlayRoutine();
        done = true;
    }(move, ended));
    Frames(8);
    EXPECT_FALSE(ended);
    Frames(3);
    EXPECT_TRUE(ended);
}

TEST_F(TweenTest, DelayWaitsItsOwnField) {
    auto& delay = Add<DelayComponent>();
    delay.Play(0);
    EXPECT_FALSE(delay.IsPlaying());
    delay.Delay = 1;
    // The wait is the 1 s of the field; the 3 given to Play does not lengthen it. No step is
    // counted inside Play here, so ten full frames are needed.
    delay.Play(3);
    Frames(9);
    EXPECT_TRUE(delay.IsPlaying());
    Frames(1);
    EXPECT_FALSE(delay.IsPlaying());
}

TEST_F(TweenTest, AnimationPlaysClipsInTurn) {
    auto& animation = Add<TweenAnimation>();
    auto* first = TweenClip::Create(TweenCurve::Create(CurveType::Translation, {10, 0, 0}, 10));
    // Curves of one clip run side by side: the move takes 1 s and the delay 1.45 s, so the clip
    // ends in the 15th frame. One after the other they would need 2.45 s, and the scale could not
    // have begun by frame 21.
    first->Curves().push_back(TweenCurve::CreateDelay(1.45f));
    // Starts nothing: passed over in the same frame.
    auto* empty = TweenClip::Create(TweenCurve::Create(CurveType::Translation, {10, 0, 0}, 10));
    empty->Curves().push_back(TweenCurve::CreateDelay(0));
    auto* last = TweenClip::Create(TweenCurve::Create(CurveType::Scale, {2, 1, 1}, 1));
    animation.PlayAnimation(first);
    animation.PlayAnimation(empty);
    animation.PlayAnimation(last);
    EXPECT_TRUE(animation.IsPlaying());
    Frames(14);
    ExpectNear(Position(), {10, 0, 0});
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 1, 1e-3f);
    Frames(7);  // the delay ends; the empty clip does not hold the scale back
    EXPECT_GT(object->GetTransform().LocalScale().x, 1.3f);
    Frames(10);
    EXPECT_FALSE(animation.IsPlaying());
    ExpectNear(object->GetTransform().LocalScale(), {2, 1, 1});
}

TEST_F(TweenTest, LoopClipBlocksTheQueueUntilCleared) {
    auto& animation = Add<TweenAnimation>();
    // The test adds no MoveComponent itself; it comes with TweenAnimation. Set to loop, it keeps
    // the first clip from ending.
    object->GetComponent<MoveComponent>()->LoopType = LoopType::Loop;
    animation.PlayAnimation(TweenClip::Create(TweenCurve::Create(CurveType::Translation, {10, 0, 0}, 10)));
    animation.PlayAnimation(TweenClip::Create(TweenCurve::Create(CurveType::Scale, {2, 2, 2}, 1)));
    Frames(50);
    ExpectNear(object->GetTransform().LocalScale(), {1, 1, 1});
    EXPECT_TRUE(animation.IsPlaying());
    animation.Clear();
    EXPECT_FALSE(animation.IsPlaying());
    const Vector3 stopped = Position();
    Frames(5);
    ExpectNear(Position(), stopped);
}

TEST_F(TweenTest, DeactivatingOrDestroyingEndsEveryTween) {
    auto& move = Add<MoveComponent>();
    auto& animation = Add<TweenAnimation>();
    move.Speed = 1;
    move.LoopType = LoopType::Loop;
    move.Play({10, 0, 0});
    animation.PlayAnimation(TweenClip::Create(TweenCurve::CreateDelay(100)));
    animation.PlayAnimation(TweenClip::Create(TweenCurve::CreateDelay(100)));
    Frames(2);
    object->SetActive(false);
    // Deactivating ends the tweens rather than pausing them: a paused move would go on during the
    // five frames after the object is active again.
    const Vector3 stopped = Position();
    Frames(5);
    object->SetActive(true);
    Frames(5);
    ExpectNear(Position(), stopped);
    Engine::Destroy(object);
    Frames(2);
}

}  // namespace
}  // namespace EngineFramework
