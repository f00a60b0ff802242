#include "render/terrain/TerrainTypes.h"

#include "platform/engine/EngineTypes.h"
#include "platform/engine/scene/Field.h"
#include "render/terrain/SimpleJointTerrain.h"
#include "render/terrain/SimpleTerrain.h"

#include "framework/base/Type.h"

#include <mutex>

namespace Corvel::SceneRenderer {

void RegisterTerrainTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        using Engine::Field;
        using Framework::RegisterType;
        Engine::RegisterEngineTypes();
        // Assets (parameter assets, materials, textures) are set in code:
        // scene records name no assets.
        RegisterType<SimpleTerrainParams, Framework::Object>("Corvel.SceneRenderer.SimpleTerrainParams")
            .AddField(Field<&SimpleTerrainParams::coverEnable>("coverEnable"))
            .AddField(Field<&SimpleTerrainParams::ansioScale>("ansioScale"))
            .AddField(Field<&SimpleTerrainParams::ansioScaleCameraMinHeight>("ansioScaleCameraMinHeight"))
            .AddField(Field<&SimpleTerrainParams::ansioScaleCameraMaxHeight>("ansioScaleCameraMaxHeight"))
            .AddField(Field<&SimpleTerrainParams::ansioByTargetXZ>("ansioByTargetXZ"))
            .AddField(Field<&SimpleTerrainParams::ansioByTargetXZScale>("ansioByTargetXZScale"))
            .AddField(Field<&SimpleTerrainParams::ansioByTime>("ansioByTime"))
            .AddField(Field<&SimpleTerrainParams::_ReceiveShadowsStrength>("_ReceiveShadowsStrength"))
            .AddField(Field<&SimpleTerrainParams::_twoDiffuseEnable>("_twoDiffuseEnable"));
        RegisterType<SimpleTerrain, Engine::Behaviour>("Corvel.SceneRenderer.SimpleTerrain")
            .AddField(Field<&SimpleTerrain::importantRectMinPos>("importantRectMinPos"))
            .AddField(Field<&SimpleTerrain::importantRectMaxPos>("importantRectMaxPos"))
            .AddField(Field<&SimpleTerrain::sceneVisibleBoundMinPos>("sceneVisibleBoundMinPos"))
            .AddField(Field<&SimpleTerrain::sceneVisibleBoundMaxPos>("sceneVisibleBoundMaxPos"))
            .AddField(Field<&SimpleTerrain::terrainPlaneY>("terrainPlaneY"))
            .AddField(Field<&SimpleTerrain::_terrainSizeX>("_terrainSizeX"))
            .AddField(Field<&SimpleTerrain::_terrainSizeZ>("_terrainSizeZ"))
            .AddField(Field<&SimpleTerrain::_minHeight>("_minHeight"))
            .AddField(Field<&SimpleTerrain::_maxHeight>("_maxHeight"))
            .AddField(Field<&SimpleTerrain::_tileSizePow2>("_tileSizePow2"));
        RegisterType<SimpleJointTerrain, Engine::Behaviour>("Corvel.SceneRenderer.SimpleJointTerrain")
            .AddField(Field<&SimpleJointTerrain::_terrainSizeX>("_terrainSizeX"))
            .AddField(Field<&SimpleJointTerrain::_terrainSizeZ>("_terrainSizeZ"))
            .AddField(Field<&SimpleJointTerrain::_minHeight>("_minHeight"))
            .AddField(Field<&SimpleJointTerrain::_maxHeight>("_maxHeight"))
            .AddField(Field<&SimpleJointTerrain::_tileSizePow2>("_tileSizePow2"));
        RegisterType<SimpleJointTerrainObjectMaterials, Engine::Behaviour>(
            "Corvel.SceneRenderer.SimpleJointTerrainObjectMaterials")
            .AddField(Field<&SimpleJointTerrainObjectMaterials::_terrain>("_terrain"));
    });
}

}  // namespace Corvel::SceneRenderer
