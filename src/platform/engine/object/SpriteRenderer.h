#pragma once

#include "platform/engine/asset/Sprite.h"
#include "platform/engine/object/Behaviour.h"

#include <memory>

namespace Engine {

// Shows one sprite on its object. Nothing is drawn; the renderer stand-ins
// and tests read it.
class SpriteRenderer : public Behaviour {
public:
    const std::shared_ptr<Sprite>& GetSprite() const noexcept { return mSprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) noexcept { mSprite = std::move(sprite); }

private:
    std::shared_ptr<Sprite> mSprite;
};

}  // namespace Engine
