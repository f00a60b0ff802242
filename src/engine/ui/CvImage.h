#pragma once

#include "engine/ui/NamedSpriteImage.h"

namespace EngineFramework {

// A UI image showing one sprite of a sprite sheet loaded with its sprites.
class CvImage : public NamedSpriteImage<Engine::Sprite> {
public:
    // The sprite shown.
    const std::shared_ptr<Engine::Sprite>& Asset() const noexcept { return mSprite; }

    static void Register();
};

}  // namespace EngineFramework
