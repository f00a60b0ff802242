/*
 * Checks the lock that blocks input behind a loading indicator, over the full screen or over
 * single rectangles. The fixture boots a scene with one indicator template for each kind and looks
 * up the "NetLock" and "Main" group roots. Tests lock and unlock through the interface that
 * UINetLocker::Impl() returns, move time with the frame pump, then read the lock count and the
 * shown indicator from the UINetLocker component on the locked object. Full-screen locks are
 * counted on the NetLock root, rectangle locks on the rectangle itself. Indicators are reused
 * between locks, so several tests compare pointers.
 */
#include "platform/engine/Time.h"
#include "platform/ui/graphics/Graphic.h"
#include "ui/engine/BootFixture.h"
#include "ui/engine/LoadingFlag.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using namespace std::chrono_literals;
using Engine::UI::RectTransform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UINetLockerTest : public Testing::BootFixture {
protected:
    // The templates have to exist before Boot, because the callback stores their pointers in the
    // component. The group roots are looked up only after Boot has run.
    void SetUp() override {
        BootFixture::SetUp();
        fullFlag = &FlagTemplate("FullFlag");
        targetFlag = &FlagTemplate("TargetFlag");
        Boot(Scene(), [this](UIComponent& c) {
            c.fullScreenLoadingFlagTemplate = fullFlag;
            c.noneFullScreenLoadingFlagTemplate = targetFlag;
        });
        Framework::Object* root = nullptr;
        // One variable serves both lookups, so each result is cast and stored before the next call
        // overwrites it. The cast gives null if a root has another type, and the helpers below use
        // lockerRoot without a check.
        ui->GetGroupRoot(Framework::TypeOf<RectTransform>(), "NetLock", root);
        lockerRoot = dynamic_cast<RectTransform*>(root);
        ui->GetGroupRoot(Framework::TypeOf<RectTransform>(), "Main", root);
        main = dynamic_cast<RectTransform*>(root);
    }

    // An indicator needs all four components: the tests read its rectangle, its canvas order,
    // whether its image is enabled and whether its LoadingFlag is looping, and they use the
    // pointers without null checks.
    static Engine::SceneObject& FlagTemplate(const std::string& name) {
        Engine::SceneObject& flag = Engine::SceneObject::CreateTemplate(name);
        flag.AddComponent<RectTransform>();
        flag.AddComponent<Engine::UI::Canvas>();
        flag.AddComponent<Engine::UI::Image>();
        flag.AddComponent<LoadingFlag>();
        return flag;
    }

    Framework::UI::IUINetLocker& locker() { return UINetLocker::Impl(); }
    int RootCount() const {
        // The root has no locker component until something adds one, so a missing component counts
        // as zero locks.
        auto* component = lockerRoot->GetSceneObject().GetComponent<UINetLocker>();
        return component ? component->LockCount() : 0;
    }
    static UINetLocker* LockerOf(const RectTransform& rect) { return rect.GetSceneObject().GetComponent<UINetLocker>(); }
    // The one full-screen indicator, once made.
    Engine::SceneObject* FullScreenFlag() const {
        for (std::size_t i = 0; i < lockerRoot->GetTransform().ChildCount(); ++i) {
            Engine::SceneObject& child = lockerRoot->GetTransform().GetChild(i).GetSceneObject();
            // Accepts the template's name with or without the clone suffix, so the search does not
            // depend on how the copy is named.
            if (child.Name() == "FullFlag(Clone)" || child.Name() == "FullFlag") return &child;
        }
        return nullptr;
    }
    // Picks the full-screen wait reports out of the captured console. A lock that ends at once,
    // for example, writes "[FullScreen Locker]Wait Time:0".
    std::vector<std::string> WaitLines() const {
        std::vector<std::string> lines;
        for (const auto& message : console) {
            if (message.condition.starts_with("[FullScreen Locker]")) lines.push_back(message.condition);
        }
        return lines;
    }
    // The returned callback holds a reference to the counter, so the counter must live as long as
    // the lock can still call it.
    std::function<void()> Count(int& calls) {
        return [&calls] { ++calls; };
    }

    Engine::SceneObject* fullFlag = nullptr;
    Engine::SceneObject* targetFlag = nullptr;
    RectTransform* lockerRoot = nullptr;
    RectTransform* main = nullptr;
};

TEST_F(UINetLockerTest, ASecondFullScreenLockChangesNothing) {
    int a = 0;
    int b = 0;
    EXPECT_TRUE(locker().AddFullScreenLock(1, Count(a)));
    // The repeated call still returns true, but its shorter time-out and its callback are both
    // dropped, and the count stays at 1.
    EXPECT_TRUE(locker().AddFullScreenLock(0.5f, Count(b)));
    EXPECT_EQ(RootCount(), 1);
    EXPECT_TRUE(UINetLocker::IsFullscreenLocked());
    Engine::SceneObject* flag = FullScreenFlag();
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->ActiveSelf());

    // 0.9 s is past the second call's 0.5 s and short of the first call's 1 s. A lock still held
    // here shows that the second call did not shorten the first.
    pump.Run(900ms);
    EXPECT_EQ(a, 0);
    pump.Run(200ms);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(RootCount(), 0);
    EXPECT_FALSE(UINetLocker::IsFullscreenLocked());
    EXPECT_FALSE(flag->ActiveSelf());
    // Two more seconds would bring out a repeated expiry or a late call of the second callback.
    pump.Run(2s);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(WaitLines().size(), 1u);
}

TEST_F(UINetLockerTest, ATimeOutOfZeroEndsTheLockInsideTheCall) {
    int calls = 0;
    // No frame is pumped before the checks, so the callback must have run before the call
    // returned. The result is true even though the lock is already over.
    EXPECT_TRUE(locker().AddFullScreenLock(0, Count(calls)));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(RootCount(), 0);
    EXPECT_FALSE(UINetLocker::IsFullscreenLocked());
    EXPECT_THAT(WaitLines(), ElementsAre("[FullScreen Locker]Wait Time:0"));

    // Below zero the lock never expires.
    EXPECT_TRUE(locker().AddFullScreenLock(-1, Count(calls)));
    pump.Run(60s);
    // The 1 is left from the zero time-out above; the endless lock has added nothing to it after a
    // minute.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(UINetLocker::IsFullscreenLocked());
    locker().RemoveFullScreenLock();
    EXPECT_EQ(RootCount(), 0);
}

// Timeline: the first lock starts at 0 s and would expire at 10 s, but is removed at 2 s. The
// second starts at 3 s and expires at 13 s. An expiry that did not check which lock it belongs to
// would end the second one three seconds early.
TEST_F(UINetLockerTest, AnExpiryEndsOnlyTheLockItWasStartedFor) {
    int a = 0;
    int b = 0;
    locker().AddFullScreenLock(10, Count(a));
    pump.Run(2s);
    locker().RemoveFullScreenLock();
    pump.Run(1s);
    locker().AddFullScreenLock(10, Count(b));
    // 2 + 1 + 7.1 puts the clock at 10.1 s, just after the removed lock would have run out.
    pump.Run(7s + 100ms);  // past 10 s
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(UINetLocker::IsFullscreenLocked());
    EXPECT_EQ(RootCount(), 1);
    // Now at 13.1 s, so the second lock's own expiry has passed and only its callback has run.
    pump.Run(3s);  // past 13 s
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(UINetLocker::IsFullscreenLocked());
    EXPECT_EQ(RootCount(), 0);
}

TEST_F(UINetLockerTest, ATimeOutCallbackThatThrowsIsWrittenToTheConsole) {
    locker().AddFullScreenLock(0.1f, [] { throw Framework::FrameworkException("late"); });
    // Two frames of 100 ms pass the 0.1 s time-out. The exception must not leave the pump, and the
    // lock must be gone although its callback failed.
    pump.Step(2);
    EXPECT_FALSE(UINetLocker::IsFullscreenLocked());
    bool logged = false;
    // Searches for the text inside each message, since the console line may hold more than the
    // exception's own words. The |= keeps an earlier match.
    for (const auto& message : console) logged |= message.condition.find("late") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(UINetLockerTest, ARectangleCountsItsLocks) {
    RectTransform& target = Rect("Target", &main->GetTransform());
    // LockTarget returns false even when it locks, so the result says nothing about success; the
    // count on the component does.
    EXPECT_FALSE(locker().LockTarget(&target));
    EXPECT_FALSE(locker().LockTarget(&target));
    UINetLocker* component = LockerOf(target);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->LockCount(), 2);
    Engine::SceneObject* flag = component->ShownLoadingFlag();
    ASSERT_NE(flag, nullptr);

    // With one of two locks left, the same indicator stays up. It is tied to the count being above
    // zero, not to a single call.
    locker().UnlockTarget(&target);
    EXPECT_EQ(component->LockCount(), 1);
    EXPECT_EQ(component->ShownLoadingFlag(), flag);
    EXPECT_TRUE(flag->ActiveSelf());

    locker().UnlockTarget(&target);
    EXPECT_EQ(component->LockCount(), 0);
    EXPECT_EQ(component->ShownLoadingFlag(), nullptr);
    EXPECT_FALSE(flag->ActiveSelf());
    // The last unlock hides the indicator and moves it under the locker root instead of destroying
    // it, which is what allows its reuse below.
    EXPECT_EQ(flag->GetTransform().Parent(), &lockerRoot->GetTransform());

    // An unlock without a matching lock leaves the count at 0. If it went to -1, the next lock
    // would only bring it back to 0.
    locker().UnlockTarget(&target);
    EXPECT_EQ(component->LockCount(), 0);

    // The recycled indicator serves the next rectangle.
    RectTransform& other = Stretch("Other", main->GetTransform());
    locker().LockTarget(&other);
    EXPECT_EQ(LockerOf(other)->ShownLoadingFlag(), flag);
    // A rectangle lock never makes the screen count as locked, even with its indicator showing.
    EXPECT_FALSE(UINetLocker::IsFullscreenLocked());
}

TEST_F(UINetLockerTest, LocksTakeArraysAndIgnoreOtherTypes) {
    RectTransform& first = Stretch("First", main->GetTransform());
    RectTransform& second = Stretch("Second", main->GetTransform());
    // The null entry in the middle is skipped and the rectangle after it is still locked.
    EXPECT_FALSE(locker().LockTarget(UINetLocker::Rects{&first, nullptr, &second}));
    EXPECT_EQ(LockerOf(first)->LockCount(), 1);
    EXPECT_EQ(LockerOf(second)->LockCount(), 1);
    EXPECT_FALSE(locker().LockTarget(std::string("First")));
    EXPECT_FALSE(locker().LockTarget(&first.GetSceneObject()));
    // The unsupported arguments returned false, but so does a working lock, so the unchanged count
    // is the real proof that they did nothing.
    EXPECT_EQ(LockerOf(first)->LockCount(), 1);
    locker().UnlockTarget(UINetLocker::Rects{&first, &second});
    EXPECT_EQ(LockerOf(first)->LockCount(), 0);
    EXPECT_EQ(LockerOf(second)->LockCount(), 0);
}

TEST_F(UINetLockerTest, ATargetIndicatorCoversItsRectangleRightAboveIt) {
    // The target gets a sibling on each side. The indicator must therefore be inserted at index 2,
    // between "Target" and "After", and simply appending it would fail.
    Engine::Transform& panel = Stretch("Panel", main->GetTransform()).GetTransform();
    Stretch("Before", panel);
    RectTransform& target = Rect("Target", &panel);
    // Uneven anchors, a corner pivot and non-zero offsets make it visible if one of the five
    // layout values is not copied.
    target.SetAnchorMin({0.1f, 0.2f});
    target.SetAnchorMax({0.6f, 0.9f});
    target.SetPivot({0, 1});
    target.SetSizeDelta({-20, 40});
    target.SetAnchoredPosition({15, -25});
    Stretch("After", panel);

    locker().LockTarget(&target);
    Engine::SceneObject* flag = LockerOf(target)->ShownLoadingFlag();
    ASSERT_NE(flag, nullptr);
    // The indicator is a sibling of the target, not its child, so the target's layout values can
    // be copied to it unchanged.
    ASSERT_EQ(flag->GetTransform().Parent(), &panel);
    EXPECT_EQ(panel.GetChild(1).GetSceneObject().Name(), "Target");
    EXPECT_EQ(&panel.GetChild(2).GetSceneObject(), flag);
    EXPECT_EQ(panel.GetChild(3).GetSceneObject().Name(), "After");
    auto* rect = flag->GetComponent<RectTransform>();
    EXPECT_EQ(rect->AnchorMin(), target.AnchorMin());
    EXPECT_EQ(rect->AnchorMax(), target.AnchorMax());
    EXPECT_EQ(rect->Pivot(), target.Pivot());
    EXPECT_EQ(rect->SizeDelta(), target.SizeDelta());
    EXPECT_EQ(rect->AnchoredPosition(), target.AnchoredPosition());
    auto* canvas = flag->GetComponent<Engine::UI::Canvas>();
    EXPECT_TRUE(canvas->OverrideSorting());
    EXPECT_EQ(canvas->SortingOrder(), 8000);
}

TEST_F(UINetLockerTest, TheIndicatorShowsAfterARealTimeDelayThenSpinsOnFrameTime) {
    // Running at two time scales separates the two clocks: the delay before showing must not
    // change with the scale, while the rotation must.
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        Engine::Time::SetTimeScale(scale);
        RectTransform& target = Stretch("Target", main->GetTransform());
        locker().LockTarget(&target);
        // Frames then fall between the thresholds, not on them.
        clock.Advance(50ms);
        Engine::SceneObject* flag = LockerOf(target)->ShownLoadingFlag();
        ASSERT_NE(flag, nullptr);
        auto* image = flag->GetComponent<Engine::UI::Image>();
        auto* spinner = flag->GetComponent<LoadingFlag>();
        pump.Step(3);  // 0.35 s of real time
        EXPECT_FALSE(image->Enabled());
        EXPECT_FALSE(spinner->InLooping());
        pump.Step();  // 0.45 s: shown, not yet turned
        EXPECT_TRUE(image->Enabled());
        EXPECT_TRUE(spinner->InLooping());
        EXPECT_NEAR(flag->GetTransform().LocalEulerAngles().z, 0, 1e-3);
        pump.Step(5);  // 0.5 s of frames, scaled
        // The turn is 120 degrees per scaled second, counting down from 360. Half a second of
        // frames gives 300 at scale 1 and 330 at scale 0.5.
        EXPECT_NEAR(flag->GetTransform().LocalEulerAngles().z, 360 - 60 * scale, 1e-2);

        // Hidden again while recycled; the delay starts over.
        locker().UnlockTarget(&target);
        // The same object is recycled for later locks, so its angle is put back to zero for the
        // next round's check of an unturned indicator.
        flag->GetTransform().SetLocalRotation({});
        locker().LockTarget(&target);
        ASSERT_EQ(LockerOf(target)->ShownLoadingFlag(), flag);
        EXPECT_FALSE(image->Enabled());
        locker().UnlockTarget(&target);
        // Removes this round's rectangle, and the step gives the destruction a frame to take
        // effect before another "Target" is made.
        Engine::Destroy(&target.GetSceneObject());
        pump.Step();
    }
    // The time scale is shared by the whole process, so it is put back for the tests that follow.
    Engine::Time::SetTimeScale(1);
}

TEST_F(UINetLockerTest, ARectangleLockedUnderAFullScreenLockSharesItsIndicator) {
    RectTransform& target = Stretch("Target", main->GetTransform());
    locker().AddFullScreenLock(10, nullptr);
    Engine::SceneObject* flag = FullScreenFlag();
    ASSERT_NE(flag, nullptr);
    // Without a position the full-screen indicator is anchored to the centre of the screen.
    EXPECT_EQ(flag->GetComponent<RectTransform>()->AnchorMin(), (Engine::Vector2{0.5f, 0.5f}));

    // The optional position moves the shared indicator: both anchors collapse to the point (0.2,
    // 0.8). No second indicator is made while the full-screen lock holds this one.
    locker().LockTarget(&target, std::optional<Engine::Vector2>(Engine::Vector2{0.2f, 0.8f}));
    EXPECT_EQ(LockerOf(target)->ShownLoadingFlag(), flag);
    EXPECT_EQ(flag->GetComponent<RectTransform>()->AnchorMin(), (Engine::Vector2{0.2f, 0.8f}));
    EXPECT_EQ(flag->GetComponent<RectTransform>()->AnchorMax(), (Engine::Vector2{0.2f, 0.8f}));

    // The rectangle forgets the shared indicator; the full-screen lock
    // keeps it and stays held.
    locker().UnlockTarget(&target);
    EXPECT_EQ(LockerOf(target)->ShownLoadingFlag(), nullptr);
    EXPECT_TRUE(flag->ActiveSelf());
    EXPECT_TRUE(UINetLocker::IsFullscreenLocked());
    // The rectangle's lock was counted on the rectangle, so the root still shows only the
    // full-screen lock.
    EXPECT_EQ(RootCount(), 1);

    locker().RemoveFullScreenLock();
    EXPECT_FALSE(flag->ActiveSelf());
    EXPECT_EQ(RootCount(), 0);

    // Later full-screen locks show and release it again.
    locker().AddFullScreenLock(10, nullptr);
    EXPECT_TRUE(flag->ActiveSelf());
    // The same object is found again, so the hidden indicator was reused rather than copied a
    // second time.
    EXPECT_EQ(FullScreenFlag(), flag);
    EXPECT_EQ(RootCount(), 1);
    locker().RemoveFullScreenLock();
    EXPECT_FALSE(flag->ActiveSelf());
    EXPECT_FALSE(UINetLocker::IsFullscreenLocked());
}

TEST_F(UINetLockerTest, MissingTemplatesStillCountLocks) {
    // Replaces the template that SetUp supplied. A rectangle lock is still counted without an
    // indicator, so its unlocks stay balanced.
    UINetLocker::SetNoneFullScreenLoadingFlagTemplate(nullptr);
    RectTransform& target = Stretch("Target", main->GetTransform());
    locker().LockTarget(&target);
    EXPECT_EQ(LockerOf(target)->LockCount(), 1);
    EXPECT_EQ(LockerOf(target)->ShownLoadingFlag(), nullptr);

    UINetLocker::SetFullScreenLoadingFlagTemplate(nullptr);
    // Full-screen locks behave differently from rectangle locks here: with no template the lock is
    // refused and false is returned.
    EXPECT_FALSE(locker().AddFullScreenLock(1, nullptr));
    EXPECT_FALSE(UINetLocker::IsFullscreenLocked());
}

}  // namespace
}  // namespace EngineFramework
