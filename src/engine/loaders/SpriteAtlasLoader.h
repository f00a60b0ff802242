#pragma once

#include "engine/loaders/SpriteLoaderImpl.h"
#include "framework/asset/IAssetManager.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/SpriteRenderer.h"
#include "platform/ui/graphics/Graphic.h"

#include <string>
#include <string_view>

namespace EngineFramework {

class SpriteAssetInfo;

// Loads one sprite of the default package into both the UI image and the
// sprite renderer of its object. It never shows a placeholder: each target
// keeps the enabled state it had when the component was created.
class SpriteAtlasLoader : public Engine::Behaviour {
public:
    bool AsyncLoad() const noexcept { return mAsyncLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsyncLoad = value; }
    bool AutoSize() const noexcept { return mAutoSize; }
    void SetAutoSize(bool value) noexcept { mAutoSize = value; }

    // Before creation only stores the name.
    void Load(std::string_view spriteName);
    // Loads at once, also before creation; returns the record to the pool.
    void Load(SpriteAssetInfo* info);
    // The first argument is not used.
    void Load(std::string_view ignored, std::string_view spriteName);
    void Unload();

    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void LoadSprite(std::string_view packageName, std::string_view spriteName);

    Engine::WeakRef<Engine::UI::Image> mImage;
    Engine::WeakRef<Engine::SpriteRenderer> mSpriteRenderer;
    bool mAutoSize = false;
    bool mAsyncLoad = false;
    bool mAutoLoad = false;
    std::string mSpriteName;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    bool mInited = false;
    bool mActiveStatus = true;
    SpriteRenderLoaderImpl _spriteRenderLoaderImpl;
    UIImageLoaderImpl _uiImageLoaderImpl;
};

}  // namespace EngineFramework
