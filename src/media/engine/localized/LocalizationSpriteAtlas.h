#pragma once

#include "engine/loaders/HeldAsset.h"
#include "engine/loaders/SpriteAssetInfo.h"
#include "framework/asset/IAssetManager.h"
#include "media/engine/localized/LanguageFollower.h"
#include "media/localization/ILocalizationManager.h"
#include "platform/engine/asset/SpriteAtlas.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/RectTransform.h"

#include <memory>
#include <string>
#include <string_view>

namespace EngineFramework {

// An image showing a named sprite of the current language's form of a
// sprite atlas; hidden from waking until its first sprite is applied.
class LocalizationSpriteAtlas final : public Engine::Behaviour {
public:
    // Stored only: atlases always load asynchronously.
    bool AsyncLoad() const noexcept { return mAsyncLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsyncLoad = value; }
    Framework::Asset::IAssetHandle<Engine::SpriteAtlas> AssetHandle() const { return mHandle.Get(); }
    std::shared_ptr<Engine::SpriteAtlas> Asset() const { return mHandle.Object(); }
    Engine::UI::Image* Image() const { return mImage.Get(); }

    // Takes the size flag and the names, then returns the record to the pool.
    void Load(SpriteAssetInfo* info);
    // Before waking these only store their names.
    void Load(std::string_view spriteName);
    void Load(std::string_view assetName, std::string_view spriteName);
    void Load(std::string_view packageName, std::string_view assetName, std::string_view spriteName);

    Engine::WeakRef<Engine::UI::Image> mImage;
    bool mAutoSize = false;
    bool mAsyncLoad = false;
    bool mAutoLoad = false;
    std::string mPackageName;
    std::string mAssetName;
    std::string mSpriteName;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // False when no package holds the asset (or nothing names one).
    bool ResolvePackage(const std::string& localizedAssetName);
    bool Holds(std::string_view packageName, std::string_view assetName, std::string_view spriteName) const;
    void LoadAtlas(const std::string& packageName, const std::string& assetName, const std::string& spriteName);
    void Apply(Framework::Asset::IAssetHandleBase* = nullptr);
    void OnLanguageChanged(Framework::Object*, Framework::Event::IEventArgs&);

    HeldAsset<Engine::SpriteAtlas> mHandle;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    Framework::Localization::ILocalizationManager* mLocalizationManager = nullptr;
    Engine::WeakRef<Engine::UI::RectTransform> mTransform;
    LanguageFollower mFollower;
    bool mActiveStatus = false;
    bool mInited = false;
};

}  // namespace EngineFramework
