/*
 * Declares the component that ties one RawImage to a localized texture asset. The public fields
 * are its settings, read when it wakes or loads, while the held handle and the language follower
 * are private.
 */
#pragma once

#include "engine/loaders/HeldAsset.h"
#include "framework/asset/IAssetManager.h"
#include "media/engine/localized/LanguageFollower.h"
#include "media/localization/ILocalizationManager.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/ui/graphics/Graphic.h"

#include <memory>
#include <string>
#include <string_view>

namespace EngineFramework {

// A texture image showing the current language's form of a texture asset.
class LocalizationTextureImage final : public Engine::Behaviour {
public:
    bool AsyncLoad() const noexcept { return mAsynLoad; }
    // Read when a load starts, so a change affects the next load and not one under way.
    void SetAsyncLoad(bool value) noexcept { mAsynLoad = value; }
    Framework::Asset::IAssetHandle<Engine::Texture2D> AssetHandle() const { return mHandle.Get(); }
    // The loaded texture; none without a handle or after a failed load.
    std::shared_ptr<Engine::Texture2D> Asset() const { return mHandle.Object(); }
    Engine::UI::RawImage* TextureImage() const { return mTextureImage.Get(); }

    // Before waking these only store their names.
    void Load(std::string_view assetName);
    void Load(std::string_view packageName, std::string_view assetName);

    // When unset, Awake takes the RawImage found through GetComponent.
    Engine::WeakRef<Engine::UI::RawImage> mTextureImage;
    bool mAsynLoad = false;
    // Read only in Awake; setting it later starts nothing.
    bool mAutoLoad = false;
    // When empty, it is filled from the asset manager by the asset's localized name.
    std::string mPackageName;
    // The name without a language, from which every load derives the localized one.
    std::string mAssetName;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void LoadTexture(const std::string& packageName, const std::string& assetName);
    void Apply(Framework::Asset::IAssetHandleBase* = nullptr);
    void OnLanguageChanged(Framework::Object*, Framework::Event::IEventArgs&);

    HeldAsset<Engine::Texture2D> mHandle;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    Framework::Localization::ILocalizationManager* mLocalizationManager = nullptr;
    LanguageFollower mFollower;
    bool mInited = false;
};

}  // namespace EngineFramework
