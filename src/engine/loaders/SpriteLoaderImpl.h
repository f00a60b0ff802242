#pragma once

#include "engine/loaders/HeldAsset.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Object.h"
#include "platform/engine/asset/Sprite.h"
#include "platform/engine/asset/SpriteAtlas.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SpriteRenderer.h"
#include "platform/ui/graphics/Graphic.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace EngineFramework {

class SpriteAssetInfo;

// Where the loaders' placeholder lives among the built-in resources.
inline constexpr std::string_view kAsyncLoadPlaceholderPath =
    "SpriteAtlas/Sprites/SA_PlaceHolder/sp_async_load_place_holder";

// Fills one target with a sprite found in its atlas, or loaded on its own
// when no atlas holds it. At most one handle (atlas or stand-alone sprite)
// is held; a new load drops the previous one first, so its completion never
// reaches the target.
class SpriteLoaderImpl : public Framework::Object {
public:
    static constexpr std::string_view DEFAULT_MISSING_PLACEHOLDER_SPRITE_NAME = "sp_cmn_btnj3_1_1";

    ~SpriteLoaderImpl() override = default;

    bool AsyncLoad() const noexcept { return mAsyncLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsyncLoad = value; }
    bool AutoSize() const noexcept { return mAutoSize; }
    void SetAutoSize(bool value) noexcept { mAutoSize = value; }
    // With a value no placeholder is shown and every sprite set enables or
    // disables the target by it.
    const std::optional<bool>& OnLoadSetTargetActive() const noexcept { return mOnLoadSetTargetActive; }
    void SetOnLoadSetTargetActive(std::optional<bool> value) noexcept { mOnLoadSetTargetActive = value; }
    // Shown when the requested sprite exists nowhere; the default
    // placeholder name when empty or white space.
    const std::string& OverrideMissingHodler() const noexcept { return mOverrideMissingHodler; }
    void SetOverrideMissingHodler(std::string_view value) { mOverrideMissingHodler = value; }

    void Load(std::string_view packageName, std::string_view spriteName);
    // Both return the record to the pool; a null record is ignored.
    void Load(SpriteAssetInfo* info);
    void Load(SpriteAssetInfo* info, bool isBigSprite);
    void Unload();
    bool IsCurrentSprite(std::string_view packageName, std::string_view spriteName);
    bool IsCurrentRawSprite(std::string_view packageName, std::string_view spriteName) const;

    Framework::Asset::IAssetManager& AssetMgr() { return RequireAssetManager(mAssetMgr); }

    virtual bool SpriteTargetReady() const = 0;
    virtual void SetSprite(std::shared_ptr<Engine::Sprite> sprite, std::optional<bool> setActive) = 0;
    virtual void SetNativeSize() = 0;

protected:
    SpriteLoaderImpl() = default;

private:
    void LoadAsset(std::string_view packageName, std::string_view atlasName, std::string_view spriteName);
    void LoadRawSprite(std::string_view packageName, std::string_view spriteName);
    void ShowPlaceholder();
    void ApplyAtlas();
    void ApplyRawSprite();
    void OnAtlasCompleted(Framework::Asset::IAssetHandleBase*) { ApplyAtlas(); }
    void OnRawSpriteCompleted(Framework::Asset::IAssetHandleBase*) { ApplyRawSprite(); }

    bool mAsyncLoad = false;
    bool mAutoSize = false;
    std::optional<bool> mOnLoadSetTargetActive;
    std::string mOverrideMissingHodler;
    std::string _spriteName;
    HeldAsset<Engine::SpriteAtlas> _handle;
    HeldAsset<Engine::Sprite> _rawSpriteHandle;
    Framework::Asset::IAssetManager* mAssetMgr = nullptr;
};

// Fills a UI image.
class UIImageLoaderImpl final : public SpriteLoaderImpl {
public:
    Engine::UI::Image* Image() const noexcept { return mImage.Get(); }
    void SetImage(Engine::UI::Image* image) noexcept { mImage = image; }

    bool SpriteTargetReady() const override { return mImage.Get() != nullptr; }
    void SetSprite(std::shared_ptr<Engine::Sprite> sprite, std::optional<bool> setActive) override;
    void SetNativeSize() override;

private:
    Engine::WeakRef<Engine::UI::Image> mImage;
};

// Fills a sprite renderer; it has no native size.
class SpriteRenderLoaderImpl final : public SpriteLoaderImpl {
public:
    Engine::SpriteRenderer* SpriteRenderer() const noexcept { return mRenderer.Get(); }
    void SetSpriteRenderer(Engine::SpriteRenderer* renderer) noexcept { mRenderer = renderer; }

    bool SpriteTargetReady() const override { return mRenderer.Get() != nullptr; }
    void SetSprite(std::shared_ptr<Engine::Sprite> sprite, std::optional<bool> setActive) override;
    void SetNativeSize() override {}

private:
    Engine::WeakRef<Engine::SpriteRenderer> mRenderer;
};

}  // namespace EngineFramework
