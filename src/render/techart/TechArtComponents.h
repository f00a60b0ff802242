#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Terrain.h"

#include <memory>
#include <string>
#include <vector>

// Gives every renderer below its object a property block of its own.
class MakeInstancing : public Engine::Behaviour {
protected:
    void Start() override;
};

// Sets the sorting order of every renderer below its object.
class MeshRenderOrderSetter : public Engine::Behaviour {
public:
    int SotringOrder = 500;

protected:
    void Start() override;
};

namespace Corvel::Rendering {

// Tints the renderer on its object through its property block.
class InstanceColorSetting : public Engine::Behaviour {
public:
    Engine::Color _instanceColor{1, 1, 1, 1};

protected:
    void Start() override;
};

// Sets the alpha cut-off on the renderer's own copy of its material.
class MatProperty : public Engine::Behaviour {
public:
    float _AlphaCutOff = 1;

    // Editor validation: the same as at start.
    void OnValidate() { Apply(); }

protected:
    void Start() override { Apply(); }

private:
    void Apply();

    std::weak_ptr<Engine::Material> mOwnCopy;
};

// Hands the image's material its sprite's padding and outer UV rectangle.
class SpriteRectSetting : public Engine::Behaviour {
public:
    void OnValidate() { Apply(); }

protected:
    void Start() override { Apply(); }

private:
    void Apply();
};

}  // namespace Corvel::Rendering

namespace Corvel::TA {

// Switches the scene's custom light map on while enabled and hands the
// shaders its data.
class HKLightMapManager : public Engine::Behaviour {
public:
    Engine::Vector4 RangeAndOffset;
    float MaxRange = 0;
    float LightYPos = 1;
    float FadeRate = 2.2f;
    Engine::Vector4 texelSize{1, 1, 1, 1};
    std::shared_ptr<const Engine::Texture2D> LightMapTextureData;
    std::shared_ptr<const Engine::Texture2D> LightMapTextureColor;

    // Nothing without a data texture.
    void UpdateLightData();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Lays a grass ground texture over a box around its object and hands the
// shaders the terrain's height map to blend with.
class Q5GroundShot : public Engine::Behaviour {
public:
    Engine::Vector4 RangeAndOffset;
    std::shared_ptr<const Engine::Texture2D> Texture;
    int LayerMask = 0;
    Engine::WeakRef<Engine::Terrain> TerrainObj;
    Engine::Vector3 boxSize{1, 1, 1};

protected:
    void OnEnable() override;

private:
    void SetGroundColor();
    void SetGroundBlend();
};

class RenderUtility {
public:
    // The index of the named renderer in the active pipeline asset's list;
    // 0 when none matches, and 0 with a warning when the list cannot be read.
    static int GetRendererIndex(const std::string& rendererName);
};

}  // namespace Corvel::TA

namespace CORVL::TA {

struct TerrianTillingCfg {
    Engine::Vector2 Tilling1;
    Engine::Vector2 Tilling2;
    Engine::Vector2 Tilling3;
    Engine::Vector2 Tilling4;
};

// Chooses one of the authored terrain tilings for the terrain shaders.
class ArtController : public Engine::Behaviour {
public:
    // An index outside the list picks the first record.
    void UpdateTerrainTillings(int index);

    std::vector<TerrianTillingCfg> TerrianTillings;
    int _tillingIndex = 0;

protected:
    void Awake() override;
};

}  // namespace CORVL::TA
