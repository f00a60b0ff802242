#pragma once

#include "framework/base/Reference.h"

#include <string>
#include <string_view>

namespace EngineFramework {

// A sprite request handed to the loaders, which return it to the reference
// pool once they have read it. Pooled.
class SpriteAssetInfo final : public Framework::IReference {
public:
    static SpriteAssetInfo* Create(std::string_view packageName, std::string_view spriteAtlas,
                                   std::string_view spriteName, std::string_view bigSprieName, bool autoSize);
    // Returns the record to the reference pool.
    void Release();

    const std::string& PackageName() const noexcept { return mPackageName; }
    const std::string& SpriteAtlas() const noexcept { return mSpriteAtlas; }
    const std::string& SpriteName() const noexcept { return mSpriteName; }
    const std::string& MBigSpriteName() const noexcept { return mBigSpriteName; }
    bool AutoSize() const noexcept { return mAutoSize; }
    void SetAutoSize(bool value) noexcept { mAutoSize = value; }

    void Clear() override;

private:
    std::string mPackageName;
    std::string mSpriteAtlas;
    std::string mSpriteName;
    std::string mBigSpriteName;
    bool mAutoSize = false;
};

}  // namespace EngineFramework
