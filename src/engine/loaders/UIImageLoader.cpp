/*
 * Forwards sprite requests from a scene component to its UIImageLoaderImpl. Each Load first runs
 * Configure, so changed settings take effect at the next load. Unload and the current-sprite
 * checks go straight to the loader.
 */
#include "engine/loaders/UIImageLoader.h"

#include "engine/loaders/SpriteAssetInfo.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void UIImageLoader::Register() {
    Framework::RegisterType<UIImageLoader, Engine::Behaviour>("EngineFramework.UIImageLoader")
        .AddField(Engine::Field<&UIImageLoader::mAutoSize>("AutoSize"))
        .AddField(Engine::Field<&UIImageLoader::mAsyncLoad>("AsyncLoad"))
        .AddField(Engine::Field<&UIImageLoader::_image>("_image"));
}

// Returns the cached image while its weak reference holds, otherwise searches the object again.
// The destroyed checks come before that search, so a call during teardown yields null.
Engine::UI::Image* UIImageLoader::Image() {
    if (Engine::UI::Image* image = _image.Get()) return image;
    if (IsDestroyed() || GetSceneObject().IsDestroyed()) return nullptr;
    _image = GetSceneObject().GetComponent<Engine::UI::Image>();
    return _image.Get();
}

void UIImageLoader::Configure() {
    _loaderImpl.SetAutoSize(mAutoSize);
    _loaderImpl.SetAsyncLoad(mAsyncLoad);
    // Image() may be null, which leaves the loader without a target for this load.
    _loaderImpl.SetImage(Image());
}

void UIImageLoader::Load(SpriteAssetInfo* info) {
    Configure();
    _loaderImpl.Load(info);
}

void UIImageLoader::Load(SpriteAssetInfo* info, bool isBigSprite) {
    Configure();
    _loaderImpl.Load(info, isBigSprite);
}

void UIImageLoader::Load(std::string_view packageName, std::string_view spriteName) {
    Configure();
    _loaderImpl.Load(packageName, spriteName);
}

void UIImageLoader::Load(std::string_view packageName, std::string_view spriteName,
                         std::string_view overrideMissingHodler) {
    Configure();
    _loaderImpl.SetOverrideMissingHodler(overrideMissingHodler);
    // The destructor resets the override to empty when the call ends, also if Load throws, so the
    // name does not carry over to later loads.
    struct Restore {
        UIImageLoaderImpl& impl;
        ~Restore() { impl.SetOverrideMissingHodler({}); }
    } restore{_loaderImpl};
    _loaderImpl.Load(packageName, spriteName);
}

void UIImageLoader::Unload() { _loaderImpl.Unload(); }

bool UIImageLoader::IsCurrentSprite(std::string_view packageName, std::string_view spriteName) {
    return _loaderImpl.IsCurrentSprite(packageName, spriteName);
}

bool UIImageLoader::IsCurrentRawSprite(std::string_view packageName, std::string_view spriteName) const {
    return _loaderImpl.IsCurrentRawSprite(packageName, spriteName);
}

}  // namespace EngineFramework
