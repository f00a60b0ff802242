#pragma once

#include "engine/loaders/SpriteLoaderImpl.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/ui/graphics/Graphic.h"

#include <string_view>

namespace EngineFramework {

class SpriteAssetInfo;

// Loads sprites into the UI image of its object, with the placeholder shown
// while a load runs. It needs no creation step: it works at any time.
class UIImageLoader : public Engine::Behaviour {
public:
    bool AutoSize() const noexcept { return mAutoSize; }
    void SetAutoSize(bool value) noexcept { mAutoSize = value; }
    bool AsyncLoad() const noexcept { return mAsyncLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsyncLoad = value; }
    // The image of its object, looked up once while the component lives.
    Engine::UI::Image* Image();

    void Load(SpriteAssetInfo* info);
    void Load(SpriteAssetInfo* info, bool isBigSprite);
    void Load(std::string_view packageName, std::string_view spriteName);
    // `overrideMissingHodler` serves this one call.
    void Load(std::string_view packageName, std::string_view spriteName, std::string_view overrideMissingHodler);
    void Unload();
    bool IsCurrentSprite(std::string_view packageName, std::string_view spriteName);
    bool IsCurrentRawSprite(std::string_view packageName, std::string_view spriteName) const;

    static void Register();

protected:
    void OnDestroy() override { _loaderImpl.Unload(); }

private:
    void Configure();

    bool mAutoSize = false;
    bool mAsyncLoad = false;
    UIImageLoaderImpl _loaderImpl;
    Engine::WeakRef<Engine::UI::Image> _image;
};

}  // namespace EngineFramework
