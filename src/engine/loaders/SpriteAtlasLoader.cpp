/*
 * Drives two sprite loaders with the same request, one for the UI image and one for the sprite
 * renderer. Awake finds the targets and notes their enabled state, and each load then passes the
 * current settings and targets to both loaders before starting them. Names given before Awake wait
 * in mSpriteName, while a request record goes straight to LoadSprite.
 */
#include "engine/loaders/SpriteAtlasLoader.h"

#include "engine/loaders/SpriteAssetInfo.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void SpriteAtlasLoader::Register() {
    Framework::RegisterType<SpriteAtlasLoader, Engine::Behaviour>("EngineFramework.SpriteAtlasLoader")
        .AddField(Engine::Field<&SpriteAtlasLoader::mImage>("mImage"))
        .AddField(Engine::Field<&SpriteAtlasLoader::mSpriteRenderer>("mSpriteRenderer"))
        .AddField(Engine::Field<&SpriteAtlasLoader::mAutoSize>("mAutoSize"))
        .AddField(Engine::Field<&SpriteAtlasLoader::mAsyncLoad>("mAsyncLoad"))
        .AddField(Engine::Field<&SpriteAtlasLoader::mAutoLoad>("mAutoLoad"))
        .AddField(Engine::Field<&SpriteAtlasLoader::mSpriteName>("mSpriteName"));
}

void SpriteAtlasLoader::Awake() {
    // A target already set in its field wins over the one found on the object.
    if (!mImage) mImage = GetSceneObject().GetComponent<Engine::UI::Image>();
    if (!mSpriteRenderer) mSpriteRenderer = GetSceneObject().GetComponent<Engine::SpriteRenderer>();
    if (mImage) mActiveStatus = mImage->Enabled();
    // One flag serves both targets; when both exist, the sprite renderer's state is the one kept.
    if (mSpriteRenderer) mActiveStatus = mSpriteRenderer->Enabled();
    mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    // Must be set before the load below, which would otherwise only store the name again.
    mInited = true;
    if (mAutoLoad && !mSpriteName.empty()) Load(std::string(mSpriteName));
}

void SpriteAtlasLoader::Load(std::string_view spriteName) {
    if (!mInited) {
        mSpriteName = spriteName;
        return;
    }
    if (spriteName.empty()) return;
    std::string packageName;
    // Without a default package the request is dropped, and the current sprite and stored name
    // stay.
    if (!RequireAssetManager(mAssetManager).GetDefaultPackageName(packageName) || packageName.empty()) return;
    LoadSprite(packageName, spriteName);
}

void SpriteAtlasLoader::Load(SpriteAssetInfo* info) {
    if (info == nullptr) return;
    mAutoSize = info->AutoSize();
    // The names are copied because Release gives the record back to the pool, after which
    // references into it no longer hold. An empty sprite name is not stopped here, as it is in the
    // overload above; it reaches the loaders, which turn to their fallback sprite.
    const std::string packageName = info->PackageName();
    const std::string spriteName = info->SpriteName();
    info->Release();
    LoadSprite(packageName, spriteName);
}

void SpriteAtlasLoader::Load(std::string_view /*ignored*/, std::string_view spriteName) { Load(spriteName); }

void SpriteAtlasLoader::Unload() {
    if (!mInited) {
        // Nothing is loaded yet, so forgetting the name is enough to cancel what Awake would have
        // loaded.
        mSpriteName.clear();
        return;
    }
    _uiImageLoaderImpl.Unload();
    _spriteRenderLoaderImpl.Unload();
}

void SpriteAtlasLoader::LoadSprite(std::string_view packageName, std::string_view spriteName) {
    mSpriteName = spriteName;
    // Giving a state, even false, also keeps the loader from showing its placeholder. Settings and
    // targets go in before either Load, since a synchronous load can finish inside that call.
    _uiImageLoaderImpl.SetOnLoadSetTargetActive(mActiveStatus);
    _uiImageLoaderImpl.SetAsyncLoad(mAsyncLoad);
    _uiImageLoaderImpl.SetAutoSize(mAutoSize);
    _uiImageLoaderImpl.SetImage(mImage.Get());
    _spriteRenderLoaderImpl.SetOnLoadSetTargetActive(mActiveStatus);
    _spriteRenderLoaderImpl.SetAsyncLoad(mAsyncLoad);
    _spriteRenderLoaderImpl.SetSpriteRenderer(mSpriteRenderer.Get());
    _uiImageLoaderImpl.Load(packageName, spriteName);
    _spriteRenderLoaderImpl.Load(packageName, spriteName);
}

void SpriteAtlasLoader::OnDestroy() {
    // Blanks each target that still exists and drops the handles with their completions before the
    // component goes.
    _spriteRenderLoaderImpl.Unload();
    _uiImageLoaderImpl.Unload();
    mImage = nullptr;
    mSpriteRenderer = nullptr;
}

}  // namespace EngineFramework
