/*
 * Captures the screen once at the end of a frame, copies it at half size into a texture this
 * component keeps, blurs that texture in place and shows it on the RawImage of its own object. The
 * first enabling starts the capture coroutine; once that has finished, later ones only show the
 * stored picture again. After a capture the object switches itself off and then runs the callback,
 * so it has to be enabled again to be seen.
 */
#include "ui/engine/windows/UIBlurBlackground.h"

#include "platform/engine/scene/Field.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/ui/graphics/BlurShader.h"
#include "platform/ui/graphics/Graphics.h"
#include "platform/ui/graphics/ScreenCapture.h"

#include <algorithm>

namespace EngineFramework {

using Engine::RenderTexture;

namespace {

constexpr int kDepthBits = 24;

std::shared_ptr<RenderTexture> Temporary(int width, int height) {
    return RenderTexture::GetTemporary(Engine::RenderTextureDescriptor{width, height});
}

}  // namespace

void UIBlurBlackground::Awake() {
    image = GetComponent<Engine::UI::RawImage>();
    // Alpha 0 hides the image while it has no picture yet; Show() brings it back to 1 together
    // with the texture.
    if (Engine::UI::RawImage* shown = image.Get()) shown->SetColor({1, 1, 1, 0});
    if (auto shader = Engine::Shader::Find(Engine::UI::BlurShader::kName)) {
        blurMat = std::make_shared<Engine::Material>(std::move(shader));
    } else {
        blurMat = std::make_shared<Engine::Material>(Engine::UI::BlurShader::kName, Engine::UI::BlurShader::kName);
    }
}

void UIBlurBlackground::OnEnable() {
    if (captured) {
        Show();
        return;
    }
    StartRoutine(Capture());
}

Engine::Routine UIBlurBlackground::Capture() {
    co_await Engine::EndOfFrame();
    const int width = Engine::Screen::Width();
    const int height = Engine::Screen::Height();
    auto screen = std::make_shared<RenderTexture>(width, height, kDepthBits, Engine::RenderTextureFormat::ARGB32);
    Engine::UI::ScreenCapture::CaptureScreenshotIntoRenderTexture(*screen);
    if (renderTexture) renderTexture->Release();
    renderTexture = std::make_shared<RenderTexture>(width / 2, height / 2, kDepthBits, Engine::RenderTextureFormat::ARGB32);
    // The active target is saved and put back around the copy, so later drawing keeps the target
    // it had before.
    const std::shared_ptr<RenderTexture> active = RenderTexture::Active();
    Engine::UI::Graphics::Blit(*screen, renderTexture);
    RenderTexture::SetActive(active);
    screen->Release();
    screen.reset();
    co_await Engine::EndOfFrame();
    captured = true;
    Blur();
    Show();
    // By now captured is set, so a callback that enables the object again lands in Show() and
    // starts no second capture.
    GetSceneObject().SetActive(false);
    if (mCallback) {
        // Moved out and cleared before the call, so the callback can install a successor through
        // SetCallback without it being wiped afterwards.
        const std::function<void()> callback = std::move(mCallback);
        mCallback = nullptr;
        callback();
    }
}

void UIBlurBlackground::Blur() {
    const std::shared_ptr<RenderTexture> source = renderTexture;
    if (!source || !blurMat) return;
    const int w = source->Width();
    const int h = source->Height();
    // A 1920x1080 screen gives a 960x540 source, so half is 480x270 and quarter 240x135.
    const std::shared_ptr<RenderTexture> quarter = Temporary(w / 4, h / 4);
    const std::shared_ptr<RenderTexture> half = Temporary(w / 2, h / 2);
    blurMat->SetRenderTexture("_BlitTexture", source);
    if (blurAmount > 0.9f) {
        Engine::UI::Graphics::Blit(*source, quarter, *blurMat, 2);
        // At the default amount of 1 the quarter pass blurs with about 0.2, then half is blurred
        // with 1. An amount of 0.5 skips quarter and blurs half with 0.5.
        DirectionalBlur(quarter, blurAmount - 0.8f);
        Engine::UI::Graphics::Blit(*quarter, half);
    } else {
        Engine::UI::Graphics::Blit(*source, half, *blurMat, 2);
    }
    DirectionalBlur(half, std::min(blurAmount, 1.0f));
    // Written back over the captured texture: the sharp picture is gone, and another call would
    // blur the blurred one.
    Engine::UI::Graphics::Blit(*half, source);
    RenderTexture::ReleaseTemporary(quarter);
    RenderTexture::ReleaseTemporary(half);
    // The material holds no texture past the blur.
    blurMat->SetRenderTexture("_BlitTexture", nullptr);
}

// Blurs target in two passes through a scratch texture of the same size, pass 0 out and pass 1
// back, so no pass reads the texture it writes. blurMat must be set, which Blur() checks first.
void UIBlurBlackground::DirectionalBlur(const std::shared_ptr<RenderTexture>& target, float amount) {
    const std::shared_ptr<RenderTexture> across = Temporary(target->Width(), target->Height());
    blurMat->SetFloat("_BlurAmount", amount);
    blurMat->SetRenderTexture("_BlitTexture", target);
    Engine::UI::Graphics::Blit(*target, across, *blurMat, 0);
    blurMat->SetRenderTexture("_BlitTexture", across);
    Engine::UI::Graphics::Blit(*across, target, *blurMat, 1);
    RenderTexture::ReleaseTemporary(across);
}

void UIBlurBlackground::Show() {
    Engine::UI::RawImage* shown = image.Get();
    if (!renderTexture || shown == nullptr) return;
    shown->SetColor({1, 1, 1, 1});
    shown->SetRenderTexture(renderTexture);
}

void UIBlurBlackground::OnDestroy() {
    if (renderTexture) {
        renderTexture->Release();
        renderTexture.reset();
    }
}

void UIBlurBlackground::Register() {
    Framework::RegisterType<UIBlurBlackground, Engine::Behaviour>("EngineFramework.UIBlurBlackground")
        .AddField(Engine::Field<&UIBlurBlackground::blurAmount>("blurAmount"));
}

}  // namespace EngineFramework
