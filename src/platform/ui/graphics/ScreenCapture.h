#pragma once

#include "platform/engine/asset/RenderTexture.h"

#include <cstdint>
#include <span>

namespace Engine::UI {

// What the screen shows, as RGBA8 texels of the screen's size, rows top to
// bottom. Nothing draws into it here: tests fill it.
class ScreenFramebuffer {
public:
    // Zeroed again whenever the screen's size has changed.
    static std::span<std::uint8_t> Pixels();
    static int Width();
    static int Height();
};

class ScreenCapture {
public:
    // The screen's current picture into `target`, scaled when the sizes
    // differ.
    static void CaptureScreenshotIntoRenderTexture(Engine::RenderTexture& target);
};

}  // namespace Engine::UI
