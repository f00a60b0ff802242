#pragma once

#include "framework/base/Object.h"
#include "platform/engine/asset/Material.h"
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

    // Transparent pixels the packer trimmed around the rect: left, bottom,
    // right, top.
    const Vector4& Padding() const noexcept { return mPadding; }
    void SetPadding(const Vector4& padding) noexcept { mPadding = padding; }
    // The rect in its texture's UV space (u min, v min, u max, v max; v up);
    // the whole texture without one.
    Vector4 OuterUV() const {
        if (!mTexture || mTexture->Width() == 0 || mTexture->Height() == 0) return {0, 0, 1, 1};
        const auto w = static_cast<float>(mTexture->Width());
        const auto h = static_cast<float>(mTexture->Height());
        return {mRect.x / w, 1 - mRect.YMax() / h, mRect.XMax() / w, 1 - mRect.y / h};
    }

private:
    std::string mName;
    std::shared_ptr<const Texture2D> mTexture;
    Rect mRect;
    Vector4 mPadding;
};

}  // namespace Engine
