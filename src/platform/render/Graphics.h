#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/asset/Texture2D.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Rendering {

// One blit done at once, outside any camera.
struct GraphicsBlit {
    const void* source = nullptr;
    std::string sourceName;
    const RenderTexture* target = nullptr;
    std::string targetName;
    const Material* material = nullptr;
    int pass = -1;
    // The render textures bound on the material at the time, by property.
    std::vector<std::pair<std::string, const RenderTexture*>> boundTextures;
};

// Immediate blits. Nothing is drawn: each is logged and counts as a write of
// its target. Main thread only.
class Graphics {
public:
    static void Blit(const std::shared_ptr<const Texture2D>& source, const std::shared_ptr<RenderTexture>& target,
                     const Material* material = nullptr, int pass = -1);
    static void Blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& target,
                     const Material* material = nullptr, int pass = -1);

    static const std::vector<GraphicsBlit>& BlitLog();
    static void ClearBlitLog();
};

}  // namespace Engine::Rendering
