/*
 * Steps an AudioSource through fixture frames and checks its position and playing state after each
 * stretch. The clips are made from a name, length, rate and channel count alone, so no audio file
 * is needed.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioTypes.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace Engine {
namespace {

// Frames of the fixture are 0.1 s of unscaled time.
class AudioSourceTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterAudioTypes();
    }

    // The object is inactive while the source is set up, so clip, loop and play-on-awake are all
    // in place when SetActive(true) wakes it. With playOnAwake true the source comes back already
    // playing, and the tests that pass it never call Play() first.
    AudioSource& NewSource(bool playOnAwake, float length, bool loop) {
        auto& object = SceneObject::Create("speaker");
        object.SetActive(false);
        AudioSource& source = object.AddComponent<AudioSource>();
        source.SetPlayOnAwake(playOnAwake);
        source.SetClip(std::make_shared<AudioClip>("beep", length, 44100, 2));
        source.SetLoop(loop);
        object.SetActive(true);
        return source;
    }
};

TEST_F(AudioSourceTest, ANonLoopingClipStopsAtItsEnd) {
    AudioSource& source = NewSource(false, 0.35f, false);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    Frames(3);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.3f, 1e-4f);
    // The fourth frame would reach 0.4 s, past the end at 0.35 s. The position goes back to 0 and
    // does not rest at the end.
    Frames();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0);
}

TEST_F(AudioSourceTest, ALoopingClipWrapsAtItsLength) {
    AudioSource& source = NewSource(true, 0.25f, true);
    Frames(3);
    EXPECT_TRUE(source.IsPlaying());
    // Three frames make 0.3 s, and 0.3 - 0.25 leaves 0.05 s into the second round.
    EXPECT_NEAR(source.Time(), 0.05f, 1e-4f);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndScaledTimeDoesNotMatter) {
    AudioSource& source = NewSource(true, 10, false);
    // The scale is set through a static call, not on the source, so the test puts it back to 1 at
    // its end.
    Time::SetTimeScale(0);
    Frames(2);
    EXPECT_NEAR(source.Time(), 0.2f, 1e-4f);
    source.Pause();
    Frames(2);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.2f, 1e-4f);
    source.UnPause();
    Frames();
    // One frame on from the held 0.2 s; a restart would give 0.1 s.
    EXPECT_NEAR(source.Time(), 0.3f, 1e-4f);
    Time::SetTimeScale(1);
}

TEST_F(AudioSourceTest, ANewClipStopsAndTimeStaysWithinTheClip) {
    AudioSource& source = NewSource(true, 2, false);
    // Positions are clamped to the clip, not wrapped: 5 becomes the length 2, and -1 becomes 0.
    source.SetTime(5);
    EXPECT_EQ(source.Time(), 2);
    source.SetTime(-1);
    EXPECT_EQ(source.Time(), 0);
    source.SetClip(std::make_shared<AudioClip>("other", 1, 22050, 1));
    EXPECT_FALSE(source.IsPlaying());
    source.SetClip(nullptr);
    // Play() without a clip is allowed and does nothing.
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    source.SetVolume(3);
    EXPECT_EQ(source.Volume(), 1);
}

}  // namespace
}  // namespace Engine
