#include "platform/render/Graphics.h"

#include "platform/engine/Time.h"

namespace Engine::Rendering {
namespace {

std::vector<GraphicsBlit>& Log() {
    static std::vector<GraphicsBlit> log;
    return log;
}

void Record(const void* source, std::string sourceName, const std::shared_ptr<RenderTexture>& target,
            const Material* material, int pass) {
    GraphicsBlit blit;
    blit.source = source;
    blit.sourceName = std::move(sourceName);
    blit.target = target.get();
    blit.targetName = target ? target->Name() : "";
    blit.material = material;
    blit.pass = pass;
    if (material) blit.boundTextures = material->BoundRenderTextures();
    if (target) target->NoteWrite(Time::FrameCount());
    Log().push_back(std::move(blit));
}

}  // namespace

void Graphics::Blit(const std::shared_ptr<const Texture2D>& source, const std::shared_ptr<RenderTexture>& target,
                    const Material* material, int pass) {
    Record(source.get(), source ? source->Name() : "", target, material, pass);
}

void Graphics::Blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& target,
                    const Material* material, int pass) {
    Record(source.get(), source ? source->Name() : "", target, material, pass);
}

const std::vector<GraphicsBlit>& Graphics::BlitLog() { return Log(); }
void Graphics::ClearBlitLog() { Log().clear(); }

}  // namespace Engine::Rendering
