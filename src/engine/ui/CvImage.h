#pragma once

#include "engine/loaders/HeldAsset.h"
#include "engine/ui/ImageRequests.h"
#include "framework/asset/IAssetManager.h"
#include "platform/engine/asset/Sprite.h"
#include "platform/ui/Graphic.h"

#include <memory>
#include <string>
#include <string_view>

namespace EngineFramework {

// A UI image showing one sprite of a sprite sheet loaded with its sprites.
class CvImage : public Engine::UI::Image {
public:
    using Complete = ImageRequests::Complete;

    Framework::Asset::IAssetManager* AssetManager();
    bool AsyncLoad() const noexcept { return mAsynLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsynLoad = value; }
    Framework::Asset::IAssetHandle<Engine::Sprite> AssetHandle() const { return mHandle.Get(); }
    // The sprite shown.
    const std::shared_ptr<Engine::Sprite>& Asset() const noexcept { return mSprite; }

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
    void LoadSheet(std::string_view packageName, std::string_view assetName, std::string_view spriteName,
                   Complete complete);
    void OnCompleted(Framework::Asset::IAssetHandleBase*);
    void ShowNamedSprite();

    bool mAsynLoad = false;
    bool mAutoLoad = false;
    std::string mPackageName;
    std::string mAssetName;
    std::string mSpriteName;
    HeldAsset<Engine::Sprite> mHandle;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    std::shared_ptr<Engine::Sprite> mSprite;
    bool mInited = false;
    bool mPackageResolved = false;
    ImageRequests mRequests;
};

}  // namespace EngineFramework
