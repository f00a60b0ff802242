/*
 * Resolves a sprite name to an atlas, a stand-alone sprite or a fallback, loads it and shows it on
 * the target supplied by the derived class. Starting one kind of load releases the handle of the
 * other, so at most one of the two handles is live. A filled _spriteName marks atlas mode and an
 * empty one raw mode or nothing. The derived classes only apply the result, and do nothing when
 * their target is gone.
 */
#include "engine/loaders/SpriteLoaderImpl.h"

#include "engine/loaders/SpriteAssetInfo.h"
#include "framework/log/Log.h"
#include "platform/engine/services/storage/BuiltinResources.h"

#include <algorithm>
#include <cctype>

namespace EngineFramework {
namespace {

// Empty text counts as blank, since all_of holds for an empty range. The unsigned char parameter
// matters: isspace is undefined for negative values, which bytes of non-ASCII names can be.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

void SpriteLoaderImpl::Load(std::string_view packageName, std::string_view spriteName) {
    auto& assets = AssetMgr();
    std::string atlasName;
    std::string wanted(spriteName);
    // Three outcomes: "icon" listed in atlas "main" loads "main" and shows "icon"; "icon" in no
    // atlas but valid as an asset loads as a raw sprite; otherwise the fallback name replaces it
    // and must itself be in an atlas of the same package.
    if (IsBlank(spriteName) || !assets.TryGetSpriteAssignedAtlasName(packageName, spriteName, atlasName)) {
        if (!IsBlank(spriteName) && assets.IsAssetValid(packageName, spriteName)) {
            LoadRawSprite(packageName, spriteName);
            return;
        }
        wanted = IsBlank(mOverrideMissingHodler) ? std::string(DEFAULT_MISSING_PLACEHOLDER_SPRITE_NAME)
                                                 : mOverrideMissingHodler;
        if (!assets.TryGetSpriteAssignedAtlasName(packageName, wanted, atlasName)) {
            // A UI call must not fail for a missing picture: show none.
            Framework::Log::Warning("SpriteLoader: the sprite {0} and its fallback {1} are in no atlas of package {2}.",
                                    std::string(spriteName), wanted, std::string(packageName));
            Unload();
            return;
        }
    }
    // A repeated request changes nothing, even while its atlas is still loading. For a fallback,
    // the comparison is with the fallback name.
    if (_handle.IsFor(packageName, atlasName) && _spriteName == wanted) return;
    LoadAsset(packageName, atlasName, wanted);
}

void SpriteLoaderImpl::Load(SpriteAssetInfo* info) { Load(info, false); }

void SpriteLoaderImpl::Load(SpriteAssetInfo* info, bool isBigSprite) {
    if (info == nullptr) return;
    mAutoSize = info->AutoSize();
    const std::string packageName = info->PackageName();
    // The big name is used only when asked for and present, so a record without one still shows
    // its normal sprite.
    const std::string spriteName =
        isBigSprite && !info->MBigSpriteName().empty() ? info->MBigSpriteName() : info->SpriteName();
    info->Release();
    Load(packageName, spriteName);
}

void SpriteLoaderImpl::Unload() {
    _spriteName.clear();
    // The target lets go of the sprite before the handles behind it are released. Its enabled
    // state is not touched.
    SetSprite(nullptr, std::nullopt);
    _handle.Release();
    _rawSpriteHandle.Release();
}

// Also true while the atlas is still loading. False for a missing name shown by the fallback,
// because _spriteName then holds the fallback's name.
bool SpriteLoaderImpl::IsCurrentSprite(std::string_view packageName, std::string_view spriteName) {
    if (!_handle.Live() || packageName.empty() || spriteName.empty()) return false;
    std::string atlasName;
    if (!AssetMgr().TryGetSpriteAssignedAtlasName(packageName, spriteName, atlasName)) return false;
    return _handle.IsFor(packageName, atlasName) && _spriteName == spriteName;
}

bool SpriteLoaderImpl::IsCurrentRawSprite(std::string_view packageName, std::string_view spriteName) const {
    // A live atlas handle or a stored sprite name means atlas mode, so the raw handle is not what
    // is current.
    if (packageName.empty() || spriteName.empty() || _handle.Live() || !_spriteName.empty()) return false;
    return _rawSpriteHandle.IsFor(packageName, spriteName);
}

void SpriteLoaderImpl::LoadAsset(std::string_view packageName, std::string_view atlasName,
                                 std::string_view spriteName) {
    _rawSpriteHandle.Release();
    if (_handle.Live()) {
        // Another sprite of a loaded atlas needs no new load: going from "a" to "b" in "main" only
        // changes the name and applies it. An atlas still loading is released and requested again.
        if (_handle.IsFor(packageName, atlasName) && _handle.IsDone()) {
            _spriteName = spriteName;
            ApplyAtlas();
            return;
        }
        _handle.Release();
    }
    // Shown before the request, because a synchronous load completes inside Hold and the
    // placeholder would then cover the real sprite.
    ShowPlaceholder();
    auto& assets = AssetMgr();
    auto handle = mAsyncLoad ? assets.LoadAssetAsync<Engine::SpriteAtlas>(packageName, atlasName, {})
                             : assets.LoadAssetSync<Engine::SpriteAtlas>(packageName, atlasName);
    // Stored before Hold, since ApplyAtlas shows nothing while the name is empty.
    _spriteName = spriteName;
    _handle.Hold(handle, HeldAsset<Engine::SpriteAtlas>::Handler::Bind<&SpriteLoaderImpl::OnAtlasCompleted>(this));
}

void SpriteLoaderImpl::LoadRawSprite(std::string_view packageName, std::string_view spriteName) {
    // Leaves atlas mode first, which also takes off the completion of an atlas still loading.
    _spriteName.clear();
    _handle.Release();
    if (_rawSpriteHandle.Live()) {
        if (_rawSpriteHandle->AssetName() == spriteName) {
            ApplyRawSprite();
            return;
        }
        _rawSpriteHandle.Release();
    }
    ShowPlaceholder();
    auto& assets = AssetMgr();
    auto handle = mAsyncLoad ? assets.LoadAssetAsync<Engine::Sprite>(packageName, spriteName, {})
                             : assets.LoadAssetSync<Engine::Sprite>(packageName, spriteName);
    _rawSpriteHandle.Hold(handle, HeldAsset<Engine::Sprite>::Handler::Bind<&SpriteLoaderImpl::OnRawSpriteCompleted>(this));
}

void SpriteLoaderImpl::ShowPlaceholder() {
    // A caller that fixes the enabled state gets no placeholder; its target keeps the previous
    // sprite until the load ends.
    if (mOnLoadSetTargetActive.has_value()) return;
    SetSprite(Engine::BuiltinResources::LoadSprite(kAsyncLoadPlaceholderPath), std::nullopt);
}

void SpriteLoaderImpl::ApplyAtlas() {
    if (_spriteName.empty()) return;
    const auto atlas = _handle.Object();
    // An atlas that failed to load gives a null sprite, which clears the target and still applies
    // the enabled state.
    SetSprite(atlas ? atlas->GetSprite(_spriteName) : nullptr, mOnLoadSetTargetActive);
    if (mAutoSize) SetNativeSize();
}

void SpriteLoaderImpl::ApplyRawSprite() {
    // Object() is null after a failed load, so the target is then cleared.
    SetSprite(_rawSpriteHandle.Object(), mOnLoadSetTargetActive);
    if (mAutoSize) SetNativeSize();
}

void UIImageLoaderImpl::SetSprite(std::shared_ptr<Engine::Sprite> sprite, std::optional<bool> setActive) {
    Engine::UI::Image* image = mImage.Get();
    if (image == nullptr) return;
    // The sprite goes in before the enabled state, so an image being switched on already has its
    // new picture. Without a state the flag is left alone.
    image->SetSprite(std::move(sprite));
    if (setActive.has_value()) image->SetEnabled(*setActive);
}

void UIImageLoaderImpl::SetNativeSize() {
    if (Engine::UI::Image* image = mImage.Get()) image->SetNativeSize();
}

void SpriteRenderLoaderImpl::SetSprite(std::shared_ptr<Engine::Sprite> sprite, std::optional<bool> setActive) {
    // Fetched anew on each call, as the renderer may have been destroyed while the sprite was
    // loading.
    Engine::SpriteRenderer* renderer = mRenderer.Get();
    if (renderer == nullptr) return;
    renderer->SetSprite(std::move(sprite));
    if (setActive.has_value()) renderer->SetEnabled(*setActive);
}

}  // namespace EngineFramework
