/*
 * Declares an image that holds one texture load at a time and remembers the names it came from.
 * Load calls pass through Request, while auto-loading goes from Awake straight to LoadTexture;
 * both end in OnCompleted, where the texture is set.
 */
#pragma once

#include "engine/loaders/HeldAsset.h"
#include "engine/ui/ImageRequests.h"
#include "framework/asset/IAssetManager.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/ui/graphics/Graphic.h"

#include <memory>
#include <string>
#include <string_view>

namespace EngineFramework {

// A UI texture image showing a loaded texture.
class CvTextureImage : public Engine::UI::RawImage {
public:
    using Complete = ImageRequests::Complete;

    Framework::Asset::IAssetManager* AssetManager();
    bool AsyncLoad() const noexcept { return mAsynLoad; }
    // Counts from the next load on; one already running keeps its kind.
    void SetAsyncLoad(bool value) noexcept { mAsynLoad = value; }
    Framework::Asset::IAssetHandle<Engine::Texture2D> AssetHandle() const { return mHandle.Get(); }
    // The loaded texture, or none.
    std::shared_ptr<Engine::Texture2D> Asset() const { return mHandle.Object(); }

    // Before creation these only store their names.
    void Load(std::string_view assetName, Complete complete = nullptr);
    void Load(std::string_view packageName, std::string_view assetName, Complete complete = nullptr);

    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Request(const std::string& packageName, std::string_view assetName, Complete complete);
    void LoadTexture(std::string_view packageName, std::string_view assetName, Complete complete);
    void OnCompleted(Framework::Asset::IAssetHandleBase*);

    bool mAsynLoad = false;
    bool mAutoLoad = false;
    std::string mPackageName;
    std::string mAssetName;
    // Also tells, by package and asset name, whether a request repeats the load it holds.
    HeldAsset<Engine::Texture2D> mHandle;
    // Not owned: fetched on first use and cleared in OnDestroy.
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    bool mInited = false;
    // True when mPackageName came from a lookup by asset name, false when it was authored or
    // passed in.
    bool mPackageResolved = false;
    ImageRequests mRequests;
};

}  // namespace EngineFramework
