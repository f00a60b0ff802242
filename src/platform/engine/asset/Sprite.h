#pragma once

#include "framework/base/Object.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Rect.h"

#include <memory>
#include <string>

namespace Engine {

// A rect of a texture, in pixels from its top-left corner.
class Sprite : public Framework::Object {
public:
    Sprite(std::string name, std::shared_ptr<const Texture2D> texture, Rect rect)
        : mName(std::move(name)), mTexture(std::move(texture)), mRect(rect) {}

    const std::string& Name() const noexcept { return mName; }
    const std::shared_ptr<const Texture2D>& Texture() const noexcept { return mTexture; }
    const Rect& GetRect() const noexcept { return mRect; }
    // What a native-size operation gives an image showing the sprite.
    float NativeWidth() const noexcept { return mRect.width; }
    float NativeHeight() const noexcept { return mRect.height; }

private:
    std::string mName;
    std::shared_ptr<const Texture2D> mTexture;
    Rect mRect;
};

}  // namespace Engine
