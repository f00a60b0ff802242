/*
 * Splits texture loading in two: this base chooses sync or async requests, keeps the handle and
 * decides when to apply, while a derived class writes to the actual target. The async flag is read
 * when a request starts, the other two settings again when the texture is applied.
 */
#pragma once

#include "engine/loaders/HeldAsset.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Object.h"
#include "platform/engine/asset/Texture2D.h"

#include <memory>
#include <optional>
#include <string_view>

namespace EngineFramework {

// Fills one target with a texture; one handle at a time, dropped (with its
// completion) before the next load.
class Texture2DLoaderImpl : public Framework::Object {
public:
    ~Texture2DLoaderImpl() override = default;

    bool AsyncLoad() const noexcept { return mAsyncLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsyncLoad = value; }
    bool AutoSize() const noexcept { return mAutoSize; }
    void SetAutoSize(bool value) noexcept { mAutoSize = value; }
    // Without a value Load shows a placeholder; with true or false it shows none, and the value
    // goes to SetTexture along with the loaded texture.
    const std::optional<bool>& OnLoadSetTargetActive() const noexcept { return mOnLoadSetTargetActive; }
    void SetOnLoadSetTargetActive(std::optional<bool> value) noexcept { mOnLoadSetTargetActive = value; }

    void Load(std::string_view packageName, std::string_view textureName);
    void Unload();
    bool IsCurrentTexture(std::string_view packageName, std::string_view textureName) const;

    Framework::Asset::IAssetManager& AssetMgr() { return RequireAssetManager(mAssetMgr); }

    virtual bool TextureTargetReady() const = 0;
    // Unload passes null here, so an implementation has to accept an empty pointer.
    virtual void SetTexture(std::shared_ptr<Engine::Texture2D> texture2d, std::optional<bool> setActive) = 0;
    virtual void SetNativeSize() = 0;

protected:
    Texture2DLoaderImpl() = default;

private:
    // Reached on completion, and directly when Load repeats a finished request.
    void Apply();
    void OnCompleted(Framework::Asset::IAssetHandleBase*) { Apply(); }

    bool mAsyncLoad = false;
    bool mAutoSize = false;
    std::optional<bool> mOnLoadSetTargetActive;
    HeldAsset<Engine::Texture2D> _handle;
    Framework::Asset::IAssetManager* mAssetMgr = nullptr;
};

}  // namespace EngineFramework
