/*
 * Describes the tile terrains to the type registry: one parameter asset and three behaviours, each
 * under a string name with a list of fields. A single call does it all, starting with the engine's
 * own types, then the asset, then the behaviours. Each field pairs a member pointer with a name,
 * and that pairing is what lets data from a content package reach the C++ member. The only state
 * kept here is the flag that limits the work to one run.
 */
#include "render/terrain/TerrainTypes.h"

#include "platform/engine/EngineTypes.h"
#include "platform/engine/scene/Field.h"
#include "render/terrain/SimpleJointTerrain.h"
#include "render/terrain/SimpleTerrain.h"

#include "framework/base/Type.h"

#include <mutex>

namespace Corvel::SceneRenderer {

// The whole body sits inside one call_once, so a second call returns without touching the
// registry. A thread that calls while the first run is still going waits for it to finish, and so
// can rely on the types afterwards. If the run throws, the flag stays unset and the next call
// starts again from the top.
void RegisterTerrainTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        using Engine::Field;
        using Framework::RegisterType;
        // Runs ahead of the registrations below because two of the three behaviours and the
        // parameter asset build on types from outside this module, and the behaviours name
        // Engine::Behaviour as their base.
        Engine::RegisterEngineTypes();
        // Materials and textures are set in code; the parameter assets come
        // from content packages.
        RegisterType<SimpleTerrainParams, Framework::Object>("Corvel.SceneRenderer.SimpleTerrainParams")
            .AddField(Field<&SimpleTerrainParams::specLightHeight>("specLightHeight"))
            .AddField(Field<&SimpleTerrainParams::specLightRotation>("specLightRotation"))
            .AddField(Field<&SimpleTerrainParams::coverEnable>("coverEnable"))
            .AddField(Field<&SimpleTerrainParams::coverParams0>("coverParams0"))
            .AddField(Field<&SimpleTerrainParams::coverParams1>("coverParams1"))
            .AddField(Field<&SimpleTerrainParams::coverParams2>("coverParams2"))
            .AddField(Field<&SimpleTerrainParams::ansioScale>("ansioScale"))
            .AddField(Field<&SimpleTerrainParams::ansioScaleCameraMinHeight>("ansioScaleCameraMinHeight"))
            .AddField(Field<&SimpleTerrainParams::ansioScaleCameraMaxHeight>("ansioScaleCameraMaxHeight"))
            .AddField(Field<&SimpleTerrainParams::ansioByTargetXZ>("ansioByTargetXZ"))
            .AddField(Field<&SimpleTerrainParams::ansioByTargetXZScale>("ansioByTargetXZScale"))
            .AddField(Field<&SimpleTerrainParams::ansioByTime>("ansioByTime"))
            .AddField(Field<&SimpleTerrainParams::_ReceiveShadowsStrength>("_ReceiveShadowsStrength"))
            .AddField(Field<&SimpleTerrainParams::coverColor0>("coverColor0"))
            .AddField(Field<&SimpleTerrainParams::coverColor1>("coverColor1"))
            .AddField(Field<&SimpleTerrainParams::coverShadowColor>("coverShadowColor"))
            .AddField(Field<&SimpleTerrainParams::coverSpecColor>("coverSpecColor"))
            .AddField(Field<&SimpleTerrainParams::coverSpecColor1>("coverSpecColor1"))
            .AddField(Field<&SimpleTerrainParams::_twoDiffuseEnable>("_twoDiffuseEnable"))
            .AddField(Field<&SimpleTerrainParams::_Layer_Color0>("_Layer_Color0"))
            .AddField(Field<&SimpleTerrainParams::_Layer_Color1>("_Layer_Color1"))
            .AddField(Field<&SimpleTerrainParams::_Layer_Tiling>("_Layer_Tiling"))
            .AddField(Field<&SimpleTerrainParams::_Layer_ScaleV>("_Layer_ScaleV"))
            .AddField(Field<&SimpleTerrainParams::_Layer_NormalScale>("_Layer_NormalScale"))
            .AddField(Field<&SimpleTerrainParams::_Layer_Cover_AlphaScale>("_Layer_Cover_AlphaScale"))
            .AddField(Field<&SimpleTerrainParams::_Layer_Cover_Edge>("_Layer_Cover_Edge"));
        // The quoted name and the member pointer are independent: renaming a member forces a
        // change to the pointer, but the string still compiles unchanged. Keep the string as it is
        // in such a rename, or existing data that uses the old name no longer matches.
        RegisterType<SimpleTerrain, Engine::Behaviour>("Corvel.SceneRenderer.SimpleTerrain")
            .AddField(Field<&SimpleTerrain::simpleTerrainParams>("simpleTerrainParams"))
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
        // Registered directly on Engine::Behaviour, so nothing is taken over from the list of
        // SimpleTerrain above. The six fields here also occur there under the same names; a
        // setting meant for both terrains has to be added to both lists.
        RegisterType<SimpleJointTerrain, Engine::Behaviour>("Corvel.SceneRenderer.SimpleJointTerrain")
            .AddField(Field<&SimpleJointTerrain::simpleTerrainParams>("simpleTerrainParams"))
            .AddField(Field<&SimpleJointTerrain::_terrainSizeX>("_terrainSizeX"))
            .AddField(Field<&SimpleJointTerrain::_terrainSizeZ>("_terrainSizeZ"))
            .AddField(Field<&SimpleJointTerrain::_minHeight>("_minHeight"))
            .AddField(Field<&SimpleJointTerrain::_maxHeight>("_maxHeight"))
            .AddField(Field<&SimpleJointTerrain::_tileSizePow2>("_tileSizePow2"));
        // Only _terrain is listed, so other state of this behaviour is not described to the
        // registry.
        RegisterType<SimpleJointTerrainObjectMaterials, Engine::Behaviour>(
            "Corvel.SceneRenderer.SimpleJointTerrainObjectMaterials")
            .AddField(Field<&SimpleJointTerrainObjectMaterials::_terrain>("_terrain"));
    });
}

}  // namespace Corvel::SceneRenderer
