/*
 * Checks the static screen state, which is derived from a display description. Setting a display
 * starts over at its native size in full screen; setting a resolution then changes the reported
 * size and scales the safe area, while the display stays as given. Sleep time-out and orientation
 * are kept as set until a reset.
 */
#include "platform/engine/services/display/Screen.h"

#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

class ScreenTest : public ::testing::Test {
protected:
    // The state is static, so each test begins from the defaults and leaves them behind.
    void SetUp() override { Screen::Reset(); }
    void TearDown() override { Screen::Reset(); }
};

TEST_F(ScreenTest, StartsAtTheDisplaysNativeSizeInFullScreen) {
    const Display display{1080, 2400, {0, 80, 1080, 2220}, ScreenOrientation::Portrait};
    Screen::SetDisplay(display);
    Screen::SetResolution(720, 1600, false);
    // Setting even the same display again undoes the 720 x 1600 window set just before.
    Screen::SetDisplay(display);

    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2400);
    EXPECT_TRUE(Screen::FullScreen());
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 80, 1080, 2220}));
}

TEST_F(ScreenTest, SetResolutionTakesEffectAtOnceAndScalesTheSafeArea) {
    Screen::SetDisplay({1080, 2400, {0, 90, 1080, 2250}, ScreenOrientation::Portrait});

    Screen::SetResolution(720, 1600, true);

    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Screen::Height(), 1600);
    EXPECT_TRUE(Screen::FullScreen());
    // Both sides shrink by the same factor, 720 / 1080 = 1600 / 2400 = 2/3. So y goes from 90 to
    // 60 and the height from 2250 to 1500.
    const Rect area = Screen::SafeArea();
    EXPECT_FLOAT_EQ(area.x, 0);
    EXPECT_FLOAT_EQ(area.y, 60);
    EXPECT_FLOAT_EQ(area.width, 720);
    EXPECT_FLOAT_EQ(area.height, 1500);
    // The display itself does not change.
    EXPECT_EQ(Screen::CurrentDisplay().width, 1080);
}

TEST_F(ScreenTest, RejectsSidesBelowOne) {
    struct Case {
        int width, height;
    };
    // Zero and negative sides are tried one at a time, so width and height must each be checked.
    for (const Case c : {Case{0, 100}, Case{100, 0}, Case{-720, 1280}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_THROW(Screen::SetResolution(c.width, c.height, true), Framework::ArgumentOutOfRangeException);
        EXPECT_THROW(Screen::SetDisplay({c.width, c.height, {}, ScreenOrientation::Portrait}),
                     Framework::ArgumentOutOfRangeException);
    }
    // None of the refused calls changed anything: the size is still that of a default display.
    EXPECT_EQ(Screen::Width(), Display{}.width);
    EXPECT_EQ(Screen::Height(), Display{}.height);
}

TEST_F(ScreenTest, KeepsSleepTimeOutAndOrientation) {
    EXPECT_EQ(Screen::SleepTimeout(), Screen::kSystemSetting);
    Screen::SetSleepTimeout(Screen::kNeverSleep);
    EXPECT_EQ(Screen::SleepTimeout(), Screen::kNeverSleep);

    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);

    // The reset has to bring back both settings, which were changed away from their defaults
    // above.
    Screen::Reset();
    EXPECT_EQ(Screen::SleepTimeout(), Screen::kSystemSetting);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
}

}  // namespace
}  // namespace Engine
