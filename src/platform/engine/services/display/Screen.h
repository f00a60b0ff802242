#pragma once

#include "platform/engine/math/Rect.h"

#include <cstdint>

namespace Engine {

enum class ScreenOrientation : std::int32_t {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
};

// What the device's display reports: its native size, the part of it that
// nothing covers, and how it is held.
struct Display {
    int width = 1080;
    int height = 1920;
    Rect safeArea{0, 0, 1080, 1920};  // in native pixels
    ScreenOrientation orientation = ScreenOrientation::Portrait;
};

// The screen the game renders to. Main thread only.
class Screen {
public:
    // Sleep time-outs besides a number of seconds.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    // The current resolution in pixels.
    static int Width();
    static int Height();
    static bool FullScreen();
    // Takes effect at once; the safe area scales with it. Raises
    // ArgumentOutOfRangeException for a side below 1.
    static void SetResolution(int width, int height, bool fullScreen);

    static int SleepTimeout();
    static void SetSleepTimeout(int value);

    // The safe area in pixels of the current resolution.
    static Rect SafeArea();

    static ScreenOrientation Orientation();
    static void SetOrientation(ScreenOrientation orientation);

    // The device side: a display was attached or changed. The resolution
    // returns to the display's native size, full screen.
    static void SetDisplay(const Display& display);
    static const Display& CurrentDisplay();

    // Back to the default display and settings.
    static void Reset();
};

}  // namespace Engine
