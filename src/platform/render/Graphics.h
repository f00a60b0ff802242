#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/MaterialPropertyBlock.h"
#include "platform/engine/asset/Mesh.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/asset/Texture2D.h"

#include <memory>
#include <span>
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

// One instanced draw: what was passed, with a copy of the first `count`
// matrices and of the property block as it was at the call.
struct InstancedDraw {
    const Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    const Material* material = nullptr;
    std::vector<Matrix4x4> matrices;
    int count = 0;
    MaterialPropertyBlock properties;
    int castShadows = 0;
    bool receiveShadows = false;
    int layer = 0;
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

    // Records an instanced draw of `count` instances (at most the matrices
    // given). Recording reuses the storage of cleared entries.
    static void DrawMeshInstanced(const Mesh& mesh, int subMeshIndex, const Material& material,
                                  std::span<const Matrix4x4> matrices, int count,
                                  const MaterialPropertyBlock& properties, int castShadows, bool receiveShadows,
                                  int layer);
    static std::span<const InstancedDraw> DrawLog();
    static void ClearDrawLog();
};

}  // namespace Engine::Rendering
