/*
 * Runs one texture request at a time and passes the result to the target through SetTexture. Load
 * drops the previous handle before holding the next, and OnCompleted leads to Apply. A repeated
 * Load for the same names makes no new request.
 */
#include "engine/loaders/Texture2DLoaderImpl.h"

#include "engine/loaders/SpriteLoaderImpl.h"
#include "platform/engine/services/storage/BuiltinResources.h"

namespace EngineFramework {

void Texture2DLoaderImpl::Load(std::string_view packageName, std::string_view textureName) {
    if (_handle.IsFor(packageName, textureName)) {
        // Still loading: its own completion applies it.
        if (_handle.IsDone()) Apply();
        return;
    }
    _handle.Release();
    if (!mOnLoadSetTargetActive.has_value()) {
        // No value is passed, so the placeholder does not decide whether the target is enabled.
        SetTexture(Engine::BuiltinResources::LoadTexture2D(kAsyncLoadPlaceholderPath), std::nullopt);
    }
    auto& assets = AssetMgr();
    auto handle = mAsyncLoad ? assets.LoadAssetAsync<Engine::Texture2D>(packageName, textureName, {})
                             : assets.LoadAssetSync<Engine::Texture2D>(packageName, textureName);
    _handle.Hold(handle, HeldAsset<Engine::Texture2D>::Handler::Bind<&Texture2DLoaderImpl::OnCompleted>(this));
}

void Texture2DLoaderImpl::Unload() {
    // Clears the target before the handle behind its texture is let go.
    SetTexture(nullptr, std::nullopt);
    _handle.Release();
}

bool Texture2DLoaderImpl::IsCurrentTexture(std::string_view packageName, std::string_view textureName) const {
    return !packageName.empty() && !textureName.empty() && _handle.IsFor(packageName, textureName);
}

void Texture2DLoaderImpl::Apply() {
    // Without a live handle the target keeps what it shows.
    if (!_handle.Live()) return;
    SetTexture(_handle.Object(), mOnLoadSetTargetActive);
    if (mAutoSize) SetNativeSize();
}

}  // namespace EngineFramework
