#pragma once

#include "engine/ui/NamedSpriteImage.h"

namespace EngineFramework {

// A UI image showing one sprite of a sprite atlas.
class CvImageSpriteAtlas : public NamedSpriteImage<Engine::SpriteAtlas> {
public:
    // The loaded atlas, or none.
    std::shared_ptr<Engine::SpriteAtlas> Asset() const { return mHandle.Object(); }

    static void Register();
};

}  // namespace EngineFramework
