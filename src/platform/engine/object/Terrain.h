#pragma once

#include "framework/base/Object.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Behaviour.h"

#include <memory>

namespace Engine {

// A terrain's shape: its height map as a texture and its extent in world
// units.
class TerrainData : public Framework::Object {
public:
    std::shared_ptr<RenderTexture> heightmapTexture;
    Vector3 size{1000, 600, 1000};
};

// Places terrain data in the scene at its object's position.
class Terrain final : public Behaviour {
public:
    std::shared_ptr<TerrainData> terrainData;

    Vector3 GetPosition() const;
};

}  // namespace Engine
