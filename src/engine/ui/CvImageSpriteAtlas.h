#pragma once

#include "engine/loaders/HeldAsset.h"
#include "engine/ui/ImageRequests.h"
#include "framework/asset/IAssetManager.h"
#include "platform/engine/asset/SpriteAtlas.h"
#include "platform/ui/Graphic.h"

#include <memory>
#include <string>
#include <string_view>

namespace EngineFramework {

// A UI image showing one sprite of a sprite atlas.
class CvImageSpriteAtlas : public Engine::UI::Image {
public:
    using Complete = ImageRequests::Complete;

    Framework::Asset::IAssetManager* AssetManager();
    bool AsyncLoad() const noexcept { return mAsyncLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsyncLoad = value; }
    Framework::Asset::IAssetHandle<Engine::SpriteAtlas> AssetHandle() const { return mHandle.Get(); }
    // The loaded atlas, or none.
    std::shared_ptr<Engine::SpriteAtlas> Asset() const { return mHandle.Object(); }

    // Before creation these only store their names.
    void Load(std::string_view spriteName, Complete complete = nullptr);
    void Load(std::string_view assetName, std::string_view spriteName, Complete complete = nullptr);
    void Load(std::string_view packageName, std::string_view assetName, std::string_view spriteName,
              Complete complete = nullptr);

    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Request(const std::string& packageName, std::string_view assetName, std::string_view spriteName,
                 Complete complete);
    void LoadAtlas(std::string_view packageName, std::string_view assetName, std::string_view spriteName,
                   Complete complete);
    void OnCompleted(Framework::Asset::IAssetHandleBase*);
    void Show();

    bool mAsyncLoad = false;
    bool mAutoLoad = false;
    std::string mPackageName;
    std::string mAssetName;
    std::string mSpriteName;
    HeldAsset<Engine::SpriteAtlas> mHandle;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    bool mInited = false;
    bool mPackageResolved = false;
    ImageRequests mRequests;
};

}  // namespace EngineFramework
