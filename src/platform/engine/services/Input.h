#pragma once

#include <string_view>

namespace Engine {

// The virtual buttons "Fire1" and "Fire2". No device is read here: tests
// press buttons, and a press shows in the next frame that runs. Main thread.
class Input {
public:
    // True during the frame in which a press of the button began. Raises
    // ArgumentException for a button that is not set up.
    static bool GetButtonDown(std::string_view buttonName);

    // The test side.
    static void PressButton(std::string_view buttonName);
    // The engine side: presses since the last frame become this frame's.
    static void BeginFrame();
    static void Reset();
};

}  // namespace Engine
