/*
 * Steps tweens frame by frame and checks the values they write, when completion callbacks run, and
 * that ended tweens leave the runner. The expected values follow from the frame count, as a frame
 * is 0.1 s at time scale 1.
 */
#include "platform/ui/Tween.h"

#include "platform/engine/Time.h"
#include "platform/ui/UILayerFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Engine::UI {
namespace {

class TweenTest : public Testing::UILayerFixture {
protected:
    Image& NewImage(float alpha) {
        Image& image = Box("Image", Rect("Root", nullptr).GetTransform(), 0, 0, 10, 10);
        image.SetColor({1, 1, 1, alpha});
        return image;
    }
};

TEST_F(TweenTest, AlphaEasesOutOverScaledFrameTime) {
    struct Case {
        float timeScale;
        int frames;
        float alpha;
    };
    // 0.4 s from 0 to 1; frames of 0.1 s: ease-out quadratic 1 - (1 - t)^2.
    for (const Case& c : {Case{1, 1, 0.4375f}, Case{1, 2, 0.75f}, Case{1, 4, 1}, Case{0.5f, 2, 0.4375f},
                          Case{0, 3, 0}}) {
        // Packs the case into one number: scale 0.5 with 2 frames traces as 7, scale 1 with 2
        // frames as 12.
        SCOPED_TRACE(c.timeScale * 10 + c.frames);
        Time::SetTimeScale(c.timeScale);
        Image& image = NewImage(0);
        TweenPtr tween = FadeAlpha(image, 1, 0.4f);
        // One frame at scale 1 gives t = 0.1 / 0.4 = 0.25 and alpha 1 - 0.75^2 = 0.4375; two
        // frames at scale 0.5 reach the same t.
        Frames(c.frames);
        EXPECT_NEAR(image.Color().a, c.alpha, 1e-4);
        EXPECT_FLOAT_EQ(image.Color().r, 1);
        // Some cases stop before the end, and their tweens would otherwise go on playing during
        // the next case.
        tween->Kill();
    }
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, ASequenceEndsInItsCallbackOnceAndAKillEndsItWithout) {
    Transform& target = Rect("Target", nullptr).GetTransform();
    std::vector<Vector3> seen;
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill);
        target.SetLocalScale({0.5f, 0.5f, 0.5f});
        int calls = 0;
        auto sequence = NewSequence();
        sequence->Append(ScaleTo(target, Vector3::One(), 0.2f));
        sequence->OnComplete([&] {
            ++calls;
            seen.push_back(target.LocalScale());
        });
        Frames(1);
        // Halfway through the 0.2 s the eased fraction is 1 - 0.5^2 = 0.75, so the scale is 0.875,
        // where a kill leaves it.
        EXPECT_NEAR(target.LocalScale().x, 0.5f + 0.5f * 0.75f, 1e-4);
        if (kill) sequence->Kill();
        // Runs past the one frame still needed, so a callback made twice would show in the count.
        Frames(3);
        EXPECT_EQ(calls, kill ? 0 : 1);
        EXPECT_EQ(sequence->IsComplete(), !kill);
        EXPECT_FALSE(sequence->IsActive());
        EXPECT_NEAR(target.LocalScale().x, kill ? 0.875f : 1, 1e-4);
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].y, 1);  // the last value is written before the callback
    EXPECT_EQ(TweenRunner::Playing(), 0u);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedEndsWithoutItsCallback) {
    Image& image = NewImage(1);
    bool called = false;
    TweenPtr tween = FadeAlpha(image, 0, 0.3f);
    tween->OnComplete([&] { called = true; });
    Frames(1);
    Engine::Destroy(&image.GetSceneObject());
    // Two frames would have finished the fade, so five leave room for a wrong callback to show.
    Frames(5);
    EXPECT_FALSE(called);
    EXPECT_TRUE(tween->IsKilled());
    EXPECT_EQ(TweenRunner::Playing(), 0u);
}

}  // namespace
}  // namespace Engine::UI
