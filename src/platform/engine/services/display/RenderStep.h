#pragma once

#include <functional>

namespace Engine {

// The frame's rendering, run after the late updates and before the
// end-of-frame callbacks. The render pipeline installs it; without one a
// frame renders nothing.
class RenderStep {
public:
    static void Install(std::function<void()> step);
    static void Uninstall();
    static bool Installed();
    // Runs the installed step, if any; an exception is reported to the
    // console and the frame goes on.
    static void Run();
};

}  // namespace Engine
