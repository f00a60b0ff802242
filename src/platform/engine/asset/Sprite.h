#pragma once

#include "framework/base/Object.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A rect of a texture, in pixels from its top-left corner, with the mesh it
// is drawn with: by default one quad over the rect, in units of
// PixelsPerUnit pixels around the pivot.
class Sprite : public Framework::Object {
public:
    static constexpr float kPixelsPerUnit = 100;

    Sprite(std::string name, std::shared_ptr<const Texture2D> texture, Rect rect)
        : mName(std::move(name)), mTexture(std::move(texture)), mRect(rect), mPivot{rect.width / 2, rect.height / 2} {
        MakeQuad();
    }

    const std::string& Name() const noexcept { return mName; }
    const std::shared_ptr<const Texture2D>& Texture() const noexcept { return mTexture; }
    const Rect& GetRect() const noexcept { return mRect; }
    // What a native-size operation gives an image showing the sprite.
    float NativeWidth() const noexcept { return mRect.width; }
    float NativeHeight() const noexcept { return mRect.height; }

    float PixelsPerUnit() const noexcept { return kPixelsPerUnit; }
    // In pixels from the rect's lower left corner.
    const Vector2& Pivot() const noexcept { return mPivot; }
    // Left, bottom, right and top transparent margins, in pixels.
    const Vector4& Padding() const noexcept { return mPadding; }
    // The rect's size in units.
    Vector2 BoundsSize() const noexcept { return {mRect.width / kPixelsPerUnit, mRect.height / kPixelsPerUnit}; }
    // The rect in texture coordinates: u and v of the lower left corner,
    // then of the upper right.
    Vector4 OuterUV() const noexcept;

    const std::vector<Vector2>& Vertices() const noexcept { return mVertices; }
    const std::vector<Vector2>& UV() const noexcept { return mUV; }
    const std::vector<std::uint16_t>& Triangles() const noexcept { return mTriangles; }

    // The default quad follows the new pivot.
    void SetPivot(const Vector2& pixels) {
        mPivot = pixels;
        MakeQuad();
    }
    void SetPadding(const Vector4& pixels) noexcept { mPadding = pixels; }
    // A tight mesh of its own (vertices in units around the pivot).
    void SetMesh(std::vector<Vector2> vertices, std::vector<Vector2> uv, std::vector<std::uint16_t> triangles) {
        mVertices = std::move(vertices);
        mUV = std::move(uv);
        mTriangles = std::move(triangles);
    }

private:
    void MakeQuad();

    std::string mName;
    std::shared_ptr<const Texture2D> mTexture;
    Rect mRect;
    Vector2 mPivot;
    Vector4 mPadding;
    std::vector<Vector2> mVertices;
    std::vector<Vector2> mUV;
    std::vector<std::uint16_t> mTriangles;
};

inline Vector4 Sprite::OuterUV() const noexcept {
    if (!mTexture || mTexture->Width() == 0 || mTexture->Height() == 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(mTexture->Width());
    const float h = static_cast<float>(mTexture->Height());
    // Rows run top to bottom, v bottom to top.
    return {mRect.x / w, 1 - mRect.YMax() / h, mRect.XMax() / w, 1 - mRect.y / h};
}

inline void Sprite::MakeQuad() {
    const float left = -mPivot.x / kPixelsPerUnit;
    const float bottom = -mPivot.y / kPixelsPerUnit;
    const float right = (mRect.width - mPivot.x) / kPixelsPerUnit;
    const float top = (mRect.height - mPivot.y) / kPixelsPerUnit;
    const Vector4 uv = OuterUV();
    mVertices = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    mUV = {{uv.x, uv.y}, {uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}};
    mTriangles = {0, 1, 2, 2, 3, 0};
}

}  // namespace Engine
