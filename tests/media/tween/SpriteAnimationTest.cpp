#include "media/sprite/SpriteAnimation.h"

#include "media/MediaTypes.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

std::vector<std::shared_ptr<Engine::Sprite>> MakeSprites(int count) {
    std::vector<std::shared_ptr<Engine::Sprite>> sprites;
    for (int i = 0; i < count; ++i) sprites.push_back(std::make_shared<Engine::Sprite>(std::to_string(i), nullptr, Engine::Rect{}));
    return sprites;
}

std::string NameOf(const std::shared_ptr<Engine::Sprite>& sprite) { return sprite ? sprite->Name() : "none"; }

SpriteAnimationClip Clip(std::string name, int sprites, bool loop = false) {
    SpriteAnimationClip clip;
    clip.Name = std::move(name);
    clip.Loop = loop;
    clip.Sprites = MakeSprites(sprites);
    return clip;
}

TEST(SpriteAnimationClipTest, DefaultsWithThreeSprites) {
    SpriteAnimationClip clip = Clip("walk", 3);
    clip.Init();
    EXPECT_FLOAT_EQ(clip.Length, 0.4f);
    EXPECT_EQ(clip.mTotalFrame, 24);
    const struct {
        float time;
        bool reversal;
        const char* sprite;
    } cases[] = {{0.1f, false, "0"},       {0.25f, false, "1"}, {12.5f / 60, false, "0"},
                 {13.5f / 60, false, "1"}, {0.0f, true, "2"},   {13.5f / 60, true, "1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(NameOf(clip.GetSpriteInTime(c.time, c.reversal)), c.sprite) << c.time;
    }
    EXPECT_EQ(NameOf(clip.GetSpriteInFrame(13, false)), "1");
    EXPECT_EQ(NameOf(clip.GetSpriteInFrame(24 + 13, false)), "1");
}

TEST(SpriteAnimationClipTest, OddClipsNeverReadPastTheSprites) {
    const struct {
        int start, end, interval, samples, sprites;
        const char* frame0;
    } cases[] = {
        {30, 0, 12, 60, 3, "0"},   // start above the interval: index below 0
        {0, 30, 12, 60, 3, "2"},   // backwards with a long end: index above the last
        {0, 0, -5, 60, 3, "0"},    // negative interval
        {0, 0, -1, 60, 3, "0"},    // nothing to divide by
        {0, 0, 12, 60, 1, "0"},    // 0 total frames
        {0, 0, 12, 0, 3, "none"},  // no samples
        {0, 0, 12, 60, 0, "none"}, // no sprites
    };
    for (const auto& c : cases) {
        SpriteAnimationClip clip = Clip("odd", c.sprites);
        clip.StartFrame = c.start;
        clip.EndFrame = c.end;
        clip.FrameInterval = c.interval;
        clip.Samples = c.samples;
        clip.Init();
        const bool backwards = c.end > 0;
        EXPECT_EQ(NameOf(clip.GetSpriteInTime(0, backwards)), c.frame0);
        for (int frame : {1, 7, 100, INT_MAX, INT_MIN}) (void)NameOf(clip.GetSpriteInFrame(frame, backwards));
        for (float time : {0.5f, 1e30f, -1e30f}) (void)NameOf(clip.GetSpriteInTime(time, !backwards));
    }
}

class SpriteAnimationTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Framework::RegisterMediaTypes();
        auto& object = Engine::SceneObject::Create("sprite");
        object.SetActive(false);
        renderer = &object.AddComponent<Engine::SpriteRenderer>();
        animation = &object.AddComponent<SpriteAnimation>();
        // Frames of 0.125 s at 8 samples: one frame of the clip per frame;
        // interval 1 and end 2 make it 4 frames (0.5 s) long.
        SpriteAnimationClip walk = Clip("walk", 3, true);
        walk.Samples = 8;
        walk.FrameInterval = 1;
        walk.EndFrame = 2;
        animation->mClips = {walk, Clip("idle", 2)};
        animation->mAnimationName = "walk";
        animation->mPlayAutomatically = true;
        object.SetActive(true);
    }
    std::string Shown() const { return NameOf(renderer->GetSprite()); }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(std::chrono::milliseconds(125));
            Engine::RunFrame();
        }
    }

    Engine::SpriteRenderer* renderer = nullptr;
    SpriteAnimation* animation = nullptr;
};

TEST_F(SpriteAnimationTest, PlaysLoopsPausesAndKeepsAnUnknownName) {
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) {
        Steps(1);
        shown.push_back(Shown());
    }
    // Frame 4 (0.5 s) wraps to frame 0; past the length the timer restarts.
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "1", "1", "0", "0", "0", "1"}));
    animation->Play("nothing");
    Steps(1);
    EXPECT_EQ(Shown(), "1");
    animation->Pause();
    Steps(5);
    EXPECT_EQ(Shown(), "1");
    animation->Resume();
    Steps(1);
    EXPECT_EQ(Shown(), "0");
}

TEST_F(SpriteAnimationTest, SpeedScalesTheClock) {
    animation->SetSpeed(2);
    Steps(2);
    EXPECT_EQ(Shown(), "1");  // timer 0.25: frame 2
    animation->SetSpeed(0);
    Steps(1);
    const std::string held = Shown();
    Steps(5);
    EXPECT_EQ(Shown(), held);
    animation->Play("idle");
    animation->SetSpeed(1);
    Steps(1);
    animation->Stop();
    Steps(30);
    EXPECT_EQ(Shown(), "0");  // stopped: the last sprite stays
}

TEST_F(SpriteAnimationTest, ReversedPlayStartsAtTheLastSprite) {
    animation->Play("walk", true);
    Steps(1);
    EXPECT_EQ(Shown(), "2");
}

TEST_F(SpriteAnimationTest, UnplayableClipKeepsTheSprite) {
    auto& object = Engine::SceneObject::Create("broken");
    object.SetActive(false);
    auto& other = object.AddComponent<Engine::SpriteRenderer>();
    other.SetSprite(MakeSprites(1)[0]);
    auto& broken = object.AddComponent<SpriteAnimation>();
    broken.mClips = {Clip("empty", 0)};
    broken.mAnimationName = "empty";
    broken.mPlayAutomatically = true;
    object.SetActive(true);
    Steps(3);
    EXPECT_EQ(NameOf(other.GetSprite()), "0");
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back().type, Engine::LogType::Warning);
}

}  // namespace
}  // namespace EngineFramework
