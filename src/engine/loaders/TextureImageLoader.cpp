/*
 * Connects a scene component to its texture loader. Awake finds the image and the asset manager;
 * from then on accepted requests end in LoadTexture, which records the names, copies the settings
 * into _loaderImpl and starts the load. OnDestroy unloads and drops the references.
 */
#include "engine/loaders/TextureImageLoader.h"

#include "engine/loaders/SpriteAssetInfo.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void TextureImageLoader::TextureImageTexture2DLoader::SetTexture(std::shared_ptr<Engine::Texture2D> texture2d,
                                                                 std::optional<bool> setActive) {
    Engine::UI::RawImage* target = mTarget.Get();
    // The weak reference may have expired while an async load ran; the texture is then simply not
    // applied.
    if (target == nullptr) return;
    target->SetTexture(std::move(texture2d));
    if (setActive.has_value()) target->SetEnabled(*setActive);
}

void TextureImageLoader::TextureImageTexture2DLoader::SetNativeSize() {
    if (Engine::UI::RawImage* target = mTarget.Get()) target->SetNativeSize();
}

void TextureImageLoader::Register() {
    Framework::RegisterType<TextureImageLoader, Engine::Behaviour>("EngineFramework.TextureImageLoader")
        .AddField(Engine::Field<&TextureImageLoader::mTextureImage>("mTextureImage"))
        .AddField(Engine::Field<&TextureImageLoader::mAutoSize>("mAutoSize"))
        .AddField(Engine::Field<&TextureImageLoader::mAsynLoad>("mAsynLoad"))
        .AddField(Engine::Field<&TextureImageLoader::mAutoLoad>("mAutoLoad"))
        .AddField(Engine::Field<&TextureImageLoader::mPackageName>("mPackageName"))
        .AddField(Engine::Field<&TextureImageLoader::mAssetName>("mAssetName"));
}

void TextureImageLoader::Awake() {
    if (!mTextureImage) mTextureImage = GetSceneObject().GetComponent<Engine::UI::RawImage>();
    mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    // From here on Load acts at once. Names stored by an earlier Load are requested below only if
    // mAutoLoad is set.
    mInited = true;
    if (!mAutoLoad || mAssetName.empty()) return;
    if (mPackageName.empty()) mPackageName = RequireAssetManager(mAssetManager).GetPackageName(mAssetName);
    // Copies are passed because LoadTexture assigns to these same two members while reading its
    // arguments.
    if (!mPackageName.empty()) LoadTexture(std::string(mPackageName), std::string(mAssetName));
}

void TextureImageLoader::Load(std::string_view assetName) {
    if (!mInited) {
        mAssetName = assetName;
        return;
    }
    if (assetName.empty()) return;
    // The lookup runs only while no package is set; one from the fields or an earlier load is used
    // as it is.
    if (mPackageName.empty()) mPackageName = RequireAssetManager(mAssetManager).GetPackageName(assetName);
    if (!mPackageName.empty()) LoadTexture(std::string(mPackageName), assetName);
}

void TextureImageLoader::Load(std::string_view packageName, std::string_view assetName) {
    if (!mInited) {
        mPackageName = packageName;
        mAssetName = assetName;
        return;
    }
    if (packageName.empty() || assetName.empty()) return;
    LoadTexture(packageName, assetName);
}

void TextureImageLoader::Load(SpriteAssetInfo* info) {
    if (info == nullptr) return;
    mAutoSize = info->AutoSize();
    const std::string packageName = info->PackageName();
    const std::string assetName = info->SpriteName();
    // The names were copied out first, since a released record goes back to the pool and may be
    // filled anew.
    info->Release();
    Load(packageName, assetName);
}

void TextureImageLoader::LoadTexture(std::string_view packageName, std::string_view assetName) {
    mPackageName = packageName;
    mAssetName = assetName;
    // No value means that the placeholder is shown and the image's enabled state stays untouched.
    _loaderImpl.SetOnLoadSetTargetActive(std::nullopt);
    _loaderImpl.SetAsyncLoad(mAsynLoad);
    _loaderImpl.SetAutoSize(mAutoSize);
    _loaderImpl.SetTarget(mTextureImage.Get());
    _loaderImpl.Load(mPackageName, mAssetName);
}

void TextureImageLoader::OnDestroy() {
    // Clears the texture through the loader's own target reference and releases the handle.
    _loaderImpl.Unload();
    mTextureImage = nullptr;
    mAssetManager = nullptr;
}

}  // namespace EngineFramework
