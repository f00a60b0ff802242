/*
 * Owns two fixed-size textures and the pass that fills one of them for the UI camera. Create
 * builds the pass, the textures and their handles together, and AddRenderPasses chooses the
 * destination by the same blur flag that GetOutputRT reads, so readers get the texture being
 * written.
 */
#include "render/pipeline/grab/UIGrabPassFeature.h"

#include "platform/render/ScriptableRenderer.h"

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

namespace {

// RGB565 stores no alpha, and the third argument of 0 asks for no depth buffer.
std::shared_ptr<Engine::RenderTexture> MakeTexture(int width, int height, const char* name) {
    auto texture = std::make_shared<Engine::RenderTexture>(width, height, 0, Engine::RenderTextureFormat::RGB565);
    texture->SetName(name);
    texture->Create();
    return texture;
}

}  // namespace

UIGrabPassFeature::~UIGrabPassFeature() { Dispose(); }

void UIGrabPassFeature::Create() {
    m_Instance = this;
    m_GrabPassRenderPass = std::make_unique<UIGrabPassRenderPass>(settings);
    // Made again on every Create; the previous pair must not linger.
    ReleaseTextures();
    renderRT = MakeTexture(360, 640, "_UIBlurRT");
    fullRenderRT = MakeTexture(720, 1280, "_UIFullRT");
    rtHandle = RTHandle::Alloc(renderRT);
    fullRtHandle = RTHandle::Alloc(fullRenderRT);
}

void UIGrabPassFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    if (renderingData.cameraData.tag != "UICamera" || !m_GrabPassRenderPass) return;
    const auto& destination = settings.enableBlur ? rtHandle : fullRtHandle;
    // Settings are passed again on every enqueue, which is how a BlurEnable call reaches the pass.
    m_GrabPassRenderPass->Setup(settings, renderer.cameraColorTarget(), destination->nameID());
    renderer.EnqueuePass(m_GrabPassRenderPass.get());
}

void UIGrabPassFeature::Dispose() {
    // A newer feature may have registered itself since; disposing of the older one must leave that
    // registration alone.
    if (m_Instance == this) m_Instance = nullptr;
    ReleaseTextures();
}

// Handles go before the textures they wrap. Everything is reset to null, so a second call, such as
// the destructor after Dispose, finds nothing to release.
void UIGrabPassFeature::ReleaseTextures() {
    for (auto* handle : {&rtHandle, &fullRtHandle}) {
        if (*handle) (*handle)->Release();
        handle->reset();
    }
    renderRT.reset();
    fullRenderRT.reset();
}

}  // namespace RenderPipelineExtensions
