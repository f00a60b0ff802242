/*
 * Holds the numeric ids of the terrain's shader globals, so that writes made every frame need no
 * lookup by name, and packs the height field into one vector. Callers reach the ids through Get,
 * which hands out one shared read-only instance.
 */
#pragma once

#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Vector4.h"
#include "platform/render/ShaderGlobals.h"

#include <memory>

namespace Corvel::SceneRenderer {

// The global shader properties the tile terrains write, resolved once.
struct TerrainIds {
    using ShaderProperty = Engine::Rendering::ShaderProperty;

    int height = ShaderProperty::ToId("_Height");
    int heightFieldMin = ShaderProperty::ToId("_TerrainHeightField_Min");
    int terrainRect = ShaderProperty::ToId("_TerrainRect");
    int terrainCenter = ShaderProperty::ToId("_TerrainCenter");
    int terrainBaseColor = ShaderProperty::ToId("_TerrainBaseColor");
    int terrainNormal = ShaderProperty::ToId("_TerrainNormal");
    int terrainBumpNormal = ShaderProperty::ToId("_TerrainBumpNormal");
    int coverColor0 = ShaderProperty::ToId("_TerrainCoverColor0");
    int coverColor1 = ShaderProperty::ToId("_TerrainCoverColor1");
    int coverSpecColor = ShaderProperty::ToId("_TerrainCoverSpecColor");
    int coverSpecColor1 = ShaderProperty::ToId("_TerrainCoverSpecColor1");
    int coverShadowColor = ShaderProperty::ToId("_TerrainCoverShadowColor");
    int coverParams0 = ShaderProperty::ToId("_TerrainCoverParams0");
    int coverParams1 = ShaderProperty::ToId("_TerrainCoverParams1");
    int coverAnsioParam = ShaderProperty::ToId("_TerrainCoverAnsioParam");

    // The instance is built on the first call, not at program start, so no name is looked up
    // before a terrain needs it; C++ makes that first construction safe across threads.
    static const TerrainIds& Get() {
        static const TerrainIds ids;
        return ids;
    }

    // Height span, minimum, texture width W (1 without a texture) and the
    // terrain's x size over W.
    static Engine::Vector4 HeightField(float minHeight, float maxHeight,
                                       const std::shared_ptr<const Engine::Texture2D>& heightTex, float sizeX) {
        // Heights 0 to 30, a texture 512 wide and a size of 256 give {30, 0, 512, 0.5}. The
        // fallback width of 1 avoids a division by zero.
        const float width = heightTex ? static_cast<float>(heightTex->Width()) : 1.0f;
        return {maxHeight - minHeight, minHeight, width, sizeX / width};
    }
};

}  // namespace Corvel::SceneRenderer
