#pragma once

#include "engine/loaders/HeldAsset.h"
#include "engine/ui/ImageRequests.h"
#include "framework/asset/IAssetManager.h"
#include "platform/engine/asset/Sprite.h"
#include "platform/engine/asset/SpriteAtlas.h"
#include "platform/ui/graphics/Graphic.h"

#include <memory>
#include <string>
#include <string_view>

namespace EngineFramework {

// A UI image showing the sprite of a given name from a loaded asset: a
// sprite sheet's sub-assets (`Engine::Sprite`) or a sprite atlas
// (`Engine::SpriteAtlas`). The controls differ only in what they load and
// in the spelling of their authored fields.
template <class AssetT>
class NamedSpriteImage : public Engine::UI::Image {
public:
    using Complete = ImageRequests::Complete;

    Framework::Asset::IAssetManager* AssetManager();
    bool AsyncLoad() const noexcept { return mAsyncLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsyncLoad = value; }
    Framework::Asset::IAssetHandle<AssetT> AssetHandle() const { return mHandle.Get(); }

    // Before creation these only store their names.
    void Load(std::string_view spriteName, Complete complete = nullptr);
    void Load(std::string_view assetName, std::string_view spriteName, Complete complete = nullptr);
    void Load(std::string_view packageName, std::string_view assetName, std::string_view spriteName,
              Complete complete = nullptr);

protected:
    void Awake() override;
    void OnDestroy() override;

    bool mAsyncLoad = false;
    bool mAutoLoad = false;
    std::string mPackageName;
    std::string mAssetName;
    std::string mSpriteName;
    HeldAsset<AssetT> mHandle;
    // The sprite shown.
    std::shared_ptr<Engine::Sprite> mSprite;

private:
    void Request(const std::string& packageName, std::string_view assetName, std::string_view spriteName,
                 Complete complete);
    void LoadAsset(std::string_view packageName, std::string_view assetName, std::string_view spriteName,
                   Complete complete);
    void OnCompleted(Framework::Asset::IAssetHandleBase*);
    void Show();

    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    bool mInited = false;
    bool mPackageResolved = false;
    ImageRequests mRequests;
};

extern template class NamedSpriteImage<Engine::Sprite>;
extern template class NamedSpriteImage<Engine::SpriteAtlas>;

}  // namespace EngineFramework
