#pragma once

#include "framework/base/Object.h"
#include "platform/engine/asset/Sprite.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Named sprites over one texture.
class SpriteAtlas : public Framework::Object {
public:
    SpriteAtlas(std::string name, std::vector<std::shared_ptr<Sprite>> sprites)
        : mName(std::move(name)), mSprites(std::move(sprites)) {}

    const std::string& Name() const noexcept { return mName; }
    // None when the atlas holds no sprite of that name.
    std::shared_ptr<Sprite> GetSprite(std::string_view name) const {
        for (const auto& s : mSprites) {
            if (s->Name() == name) return s;
        }
        return nullptr;
    }
    const std::vector<std::shared_ptr<Sprite>>& Sprites() const noexcept { return mSprites; }

private:
    std::string mName;
    std::vector<std::shared_ptr<Sprite>> mSprites;
};

}  // namespace Engine
