/*
 * Carries one sprite request in a record taken from the reference pool: Create overwrites all its
 * fields, and Release ends the caller's right to use it.
 */
#include "engine/loaders/SpriteAssetInfo.h"

#include "framework/reference/ReferencePool.h"

namespace EngineFramework {

SpriteAssetInfo* SpriteAssetInfo::Create(std::string_view packageName, std::string_view spriteAtlas,
                                         std::string_view spriteName, std::string_view bigSprieName, bool autoSize) {
    auto* info = Framework::ReferencePool::Acquire<SpriteAssetInfo>();
    info->mPackageName = packageName;
    info->mSpriteAtlas = spriteAtlas;
    info->mSpriteName = spriteName;
    info->mBigSpriteName = bigSprieName;
    info->mAutoSize = autoSize;
    return info;
}

void SpriteAssetInfo::Release() { Framework::ReferencePool::Release(this); }

// Leaves no text or size flag of the finished request in a pooled record.
void SpriteAssetInfo::Clear() {
    mPackageName.clear();
    mSpriteAtlas.clear();
    mSpriteName.clear();
    mBigSpriteName.clear();
    mAutoSize = false;
}

}  // namespace EngineFramework
