/*
 * Feeds one sprite loader with names from the default package. Before Awake a name is only stored;
 * after it, each call hands over the current settings and the renderer, then starts the load.
 */
#include "engine/loaders/SpriteLoader.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void SpriteLoader::Register() {
    Framework::RegisterType<SpriteLoader, Engine::Behaviour>("EngineFramework.SpriteLoader")
        .AddField(Engine::Field<&SpriteLoader::mSpriteRenderer>("mSpriteRenderer"))
        .AddField(Engine::Field<&SpriteLoader::mAsynLoad>("mAsynLoad"))
        .AddField(Engine::Field<&SpriteLoader::mAutoLoad>("mAutoLoad"))
        .AddField(Engine::Field<&SpriteLoader::mSpriteName>("mSpriteName"));
}

void SpriteLoader::Awake() {
    if (!mSpriteRenderer) mSpriteRenderer = GetSceneObject().GetComponent<Engine::SpriteRenderer>();
    mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    // Set before the automatic load, which would otherwise stop at the check in Load.
    mInited = true;
    if (mAutoLoad && !mSpriteName.empty()) Load(std::string(mSpriteName));
}

void SpriteLoader::Load(std::string_view spriteName) {
    if (!mInited) {
        mSpriteName = spriteName;
        return;
    }
    std::string packageName;
    // With no default package nothing changes, not even the stored name. An empty sprite name does
    // go on, and the loader shows its fallback for it.
    if (!RequireAssetManager(mAssetManager).GetDefaultPackageName(packageName) || packageName.empty()) return;
    mSpriteName = spriteName;
    // No state given: the renderer's enabled flag is left as it is, and the placeholder shows
    // during a load.
    _spriteRenderLoaderImpl.SetOnLoadSetTargetActive(std::nullopt);
    _spriteRenderLoaderImpl.SetAsyncLoad(mAsynLoad);
    _spriteRenderLoaderImpl.SetSpriteRenderer(mSpriteRenderer.Get());
    _spriteRenderLoaderImpl.Load(packageName, spriteName);
}

void SpriteLoader::OnDestroy() {
    // Clears the sprite and drops the handle, so no completion arrives after this.
    _spriteRenderLoaderImpl.Unload();
    mSpriteRenderer = nullptr;
    mAssetManager = nullptr;
}

}  // namespace EngineFramework
