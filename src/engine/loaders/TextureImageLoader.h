/*
 * Declares a component that loads textures by name into a raw image, and the nested loader that
 * writes to that image. The component's settings are copied to the loader at the start of each
 * load, so changing them does not affect one that is already running.
 */
#pragma once

#include "engine/loaders/Texture2DLoaderImpl.h"
#include "framework/asset/IAssetManager.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/ui/graphics/Graphic.h"

#include <string>
#include <string_view>

namespace EngineFramework {

class SpriteAssetInfo;

// Loads textures into the texture image of its object.
class TextureImageLoader : public Engine::Behaviour {
public:
    // Supplies only the target side; requests and handles are managed by the base. Once the image
    // is gone, its setters do nothing.
    class TextureImageTexture2DLoader final : public Texture2DLoaderImpl {
    public:
        Engine::UI::RawImage* Target() const noexcept { return mTarget.Get(); }
        void SetTarget(Engine::UI::RawImage* target) noexcept { mTarget = target; }

        bool TextureTargetReady() const override { return mTarget.Get() != nullptr; }
        void SetTexture(std::shared_ptr<Engine::Texture2D> texture2d, std::optional<bool> setActive) override;
        void SetNativeSize() override;

    private:
        Engine::WeakRef<Engine::UI::RawImage> mTarget;
    };

    bool AsyncLoad() const noexcept { return mAsynLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsynLoad = value; }
    bool AutoSize() const noexcept { return mAutoSize; }
    void SetAutoSize(bool value) noexcept { mAutoSize = value; }

    // Before creation these only store their names.
    void Load(std::string_view assetName);
    void Load(std::string_view packageName, std::string_view assetName);
    // The record's sprite name is the texture; returns the record to the pool.
    void Load(SpriteAssetInfo* info);

    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void LoadTexture(std::string_view packageName, std::string_view assetName);

    // When unset, Awake looks for the image on the component's own object.
    Engine::WeakRef<Engine::UI::RawImage> mTextureImage;
    bool mAutoSize = false;
    bool mAsynLoad = false;
    bool mAutoLoad = false;
    // Empty means that the asset manager is asked for the package by asset name.
    std::string mPackageName;
    std::string mAssetName;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    // Set by Awake after it has fetched the asset manager.
    bool mInited = false;
    TextureImageTexture2DLoader _loaderImpl;
};

}  // namespace EngineFramework
