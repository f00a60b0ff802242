/*
 * Keeps the display and the current resolution in one static state, with no lock. SetDisplay
 * overwrites the resolution with the native size, so a SetResolution made before it is lost.
 * SetResolution leaves the display alone, and SafeArea works out the scaled area from both
 * whenever it is called.
 */
#include "platform/engine/services/display/Screen.h"

#include "framework/base/Exceptions.h"

namespace Engine {
namespace {

struct ScreenState {
    Display display;
    // Must stay below display: members initialise in declaration order, and these two read it.
    int width = display.width;
    int height = display.height;
    bool fullScreen = true;
    int sleepTimeout = Screen::kSystemSetting;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }
bool Screen::FullScreen() { return State().fullScreen; }

void Screen::SetResolution(int width, int height, bool fullScreen) {
    if (width < 1 || height < 1)
        throw Framework::ArgumentOutOfRangeException("Screen resolution must be at least 1 x 1.");
    auto& s = State();
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
}

int Screen::SleepTimeout() { return State().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { State().sleepTimeout = value; }

Rect Screen::SafeArea() {
    const auto& s = State();
    // The axes scale separately. On a 1080 x 1920 display set to 540 x 1920, sx is 0.5 and sy is
    // 1, so a full safe area becomes 540 x 1920. SetDisplay's check keeps both divisors at 1 or
    // more.
    const float sx = static_cast<float>(s.width) / static_cast<float>(s.display.width);
    const float sy = static_cast<float>(s.height) / static_cast<float>(s.display.height);
    const Rect& native = s.display.safeArea;
    return {native.x * sx, native.y * sy, native.width * sx, native.height * sy};
}

ScreenOrientation Screen::Orientation() { return State().display.orientation; }
void Screen::SetOrientation(ScreenOrientation orientation) { State().display.orientation = orientation; }

void Screen::SetDisplay(const Display& display) {
    if (display.width < 1 || display.height < 1)
        throw Framework::ArgumentOutOfRangeException("Display size must be at least 1 x 1.");
    auto& s = State();
    s.display = display;
    s.width = display.width;
    s.height = display.height;
    s.fullScreen = true;
}

const Display& Screen::CurrentDisplay() { return State().display; }

void Screen::Reset() { State() = ScreenState{}; }

}  // namespace Engine
