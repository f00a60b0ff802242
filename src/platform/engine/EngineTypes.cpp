/*
 * Fills the type registry with the engine's built-in types, pairing each C++ type with a name and,
 * except for the root, a base type. All of it happens in one guarded pass, so callers may ask for
 * it repeatedly. The list puts a base ahead of the types that name it, apart from
 * Framework::Object, which is not registered here.
 */
#include "platform/engine/EngineTypes.h"

#include "platform/engine/asset/ComputeShader.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Mesh.h"
#include "platform/engine/asset/Sprite.h"
#include "platform/engine/asset/SpriteAtlas.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/Light.h"
#include "platform/engine/object/MeshFilter.h"
#include "platform/engine/object/ParticleSystem.h"
#include "platform/engine/object/Renderer.h"
#include "platform/engine/object/SkinnedMeshRenderer.h"
#include "platform/engine/object/SpriteRenderer.h"
#include "platform/engine/object/Terrain.h"
#include "platform/engine/object/Component.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"

#include "framework/base/Type.h"

#include <mutex>

namespace Engine {

void RegisterEngineTypes() {
    static std::once_flag once;
    // Concurrent callers wait until the running pass ends, so whoever returns finds the whole list
    // registered. If the lambda throws, the flag stays unset and the next call starts again from
    // the first entry.
    std::call_once(once, [] {
        // The second template argument is the base. EngineObject has none, being the root of scene
        // objects and components.
        Framework::RegisterType<EngineObject>("Engine.EngineObject");
        Framework::RegisterType<SceneObject, EngineObject>("Engine.SceneObject");
        Framework::RegisterType<Component, EngineObject>("Engine.Component");
        Framework::RegisterType<Transform, Component>("Engine.Transform");
        Framework::RegisterType<Behaviour, Component>("Engine.Behaviour");
        Camera::Register();
        Framework::RegisterType<SpriteRenderer, Behaviour>("Engine.SpriteRenderer");
        // The mesh, skinned mesh and particle renderers go under Renderer and so are behaviours
        // too; SpriteRenderer goes directly under Behaviour and does not count as a Renderer.
        Framework::RegisterType<Renderer, Behaviour>("Engine.Renderer");
        Framework::RegisterType<MeshRenderer, Renderer>("Engine.MeshRenderer");
        // Assets derive from Framework::Object rather than EngineObject, which keeps them out of
        // the scene object and component branch.
        Framework::RegisterType<TextAsset, Framework::Object>("Engine.TextAsset");
        Framework::RegisterType<DataAsset, Framework::Object>("Engine.DataAsset");
        Framework::RegisterType<Texture, Framework::Object>("Engine.Texture");
        Framework::RegisterType<Texture2D, Texture>("Engine.Texture2D");
        Framework::RegisterType<Sprite, Framework::Object>("Engine.Sprite");
        Framework::RegisterType<SpriteAtlas, Framework::Object>("Engine.SpriteAtlas");
        Framework::RegisterType<Material, Framework::Object>("Engine.Material");
        Framework::RegisterType<Mesh, Framework::Object>("Engine.Mesh");
        Framework::RegisterType<MeshFilter, Component>("Engine.MeshFilter");
        Framework::RegisterType<SkinnedMeshRenderer, Renderer>("Engine.SkinnedMeshRenderer");
        Framework::RegisterType<Light, Behaviour>("Engine.Light");
        // A plain Component, unlike its renderer below, which is a Behaviour through Renderer.
        Framework::RegisterType<ParticleSystem, Component>("Engine.ParticleSystem");
        Framework::RegisterType<ParticleSystemRenderer, Renderer>("Engine.ParticleSystemRenderer");
        Framework::RegisterType<TerrainData, Framework::Object>("Engine.TerrainData");
        Framework::RegisterType<Terrain, Behaviour>("Engine.Terrain");
        Framework::RegisterType<ComputeShader, Framework::Object>("Engine.ComputeShader");
    });
}

}  // namespace Engine
