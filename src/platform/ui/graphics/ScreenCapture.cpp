/*
 * Keeps a CPU framebuffer the size of the screen and copies it, scaled, into a render texture.
 * Callers write through the pixel span; a capture wraps the same storage as a texture and
 * resamples it, with no blit logged and no change of active texture.
 */
#include "platform/ui/graphics/ScreenCapture.h"

#include "platform/engine/services/display/Screen.h"
#include "platform/ui/graphics/Graphics.h"

#include <vector>

namespace Engine::UI {

namespace {

// The framebuffer read as a texture.
class FramebufferTexture final : public Engine::Texture {
public:
    int TexelWidth() const override { return ScreenFramebuffer::Width(); }
    int TexelHeight() const override { return ScreenFramebuffer::Height(); }
    std::span<const std::uint8_t> RGBA8() const override { return ScreenFramebuffer::Pixels(); }
    const std::string& TextureName() const override { return mName; }

private:
    std::string mName = "Screen";
};

struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texels;
};

// Each accessor comes through here, so size and texels follow the screen together. A size change
// reallocates and zeroes the texels, so earlier content is lost and spans taken before it must not
// be used.
Framebuffer& Current() {
    static Framebuffer framebuffer;
    const int width = Engine::Screen::Width();
    const int height = Engine::Screen::Height();
    if (framebuffer.width != width || framebuffer.height != height) {
        framebuffer.width = width;
        framebuffer.height = height;
        framebuffer.texels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    }
    return framebuffer;
}

}  // namespace

std::span<std::uint8_t> ScreenFramebuffer::Pixels() { return Current().texels; }

int ScreenFramebuffer::Width() { return Current().width; }

int ScreenFramebuffer::Height() { return Current().height; }

void ScreenCapture::CaptureScreenshotIntoRenderTexture(Engine::RenderTexture& target) {
    Texels::Bilinear(FramebufferTexture(), target);
}

}  // namespace Engine::UI
