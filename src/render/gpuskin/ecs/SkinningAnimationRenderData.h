#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Mesh.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Framework::GPUSkinning::ECS {

using MaterialList = std::vector<std::shared_ptr<Engine::Material>>;
using ColorList = std::vector<Engine::Color32>;

class RenderingUtility {
public:
    // False when either list is absent, true for the same list, else equal
    // counts and the same material object at every position.
    static bool MaterialArrayEquals(const MaterialList* x, const MaterialList* y);
    // The same rule, colours compared as packed RGBA.
    static bool MaterialColorArrayEquals(const ColorList* x, const ColorList* y);
    static std::int32_t GetColor32HashCode(Engine::Color32 color);
};

// What instances must share to be drawn together: mesh, materials, transform
// texture and shadow settings. Entities with equal values share chunks.
struct SkinningAnimationRenderData {
    std::shared_ptr<const Engine::Mesh> Mesh;
    std::shared_ptr<const MaterialList> _materials;
    std::int32_t _materialHash = 0;
    std::shared_ptr<const ColorList> _materialBaseColors;
    std::shared_ptr<const Engine::Texture2D> Texture;
    Engine::Vector4 TextureParam;
    std::int32_t CastShadows = 0;
    bool ReceiveShadows = false;
    std::int32_t Layer = 0;
    std::int32_t Hash = 0;  // precomputed by game code; not used for grouping

    const MaterialList* Materials() const { return _materials.get(); }
    const ColorList* MaterialBaseColors() const { return _materialBaseColors.get(); }
    int MeshSubMeshCount() const { return Mesh ? Mesh->SubMeshCount() : 0; }

    // TextureParam and Hash take no part.
    bool Equals(const SkinningAnimationRenderData& other) const;
    // From exactly the fields Equals compares, so equal values hash equal.
    std::size_t GetHashCode() const;
};

}  // namespace Framework::GPUSkinning::ECS
