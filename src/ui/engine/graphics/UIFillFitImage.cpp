/*
 * Builds the mesh of an image so that, with aspect preserved, the sprite covers the rectangle
 * instead of being letterboxed. OnPopulateMesh picks the target rectangle first, from CoveredRect
 * or the plain pixel-adjusted one, and both drawing paths then scale into it. One path copies the
 * sprite's own mesh; the other emits a single quad trimmed by the sprite's padding.
 */
#include "ui/engine/graphics/UIFillFitImage.h"

#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/graphics/VertexHelper.h"

#include <cmath>

namespace EngineFramework {

void UIFillFitImage::OnPopulateMesh(Engine::UI::VertexHelper& vh) {
    const auto& sprite = ActiveSprite();
    const Engine::UI::RectTransform* rectTransform = GetRectTransform();
    // Other image types, a missing sprite or a missing RectTransform fall back to the base mesh.
    // This comes before vh.Clear() and before the sprite is dereferenced.
    if (GetImageType() != Engine::UI::ImageType::Simple || !sprite || rectTransform == nullptr) {
        Image::OnPopulateMesh(vh);
        return;
    }
    const Engine::Vector2 spriteSize{sprite->GetRect().width, sprite->GetRect().height};
    const Engine::Vector2 pivot = rectTransform->Pivot();
    const Engine::Rect r = PreserveAspect() ? CoveredRect(pivot, spriteSize) : GetPixelAdjustedRect();
    const Engine::Color& color = Color();
    vh.Clear();
    if (UseSpriteMesh()) {
        const Engine::Vector2 size{r.width, r.height};
        const Engine::Vector2 bounds = sprite->BoundsSize();
        // Shifts the mesh by the difference of the two pivots. With pivot.x 0.5, a sprite pivot of
        // 0 and a width of 200 the offset is 100, so a vertex at x 0 lands at -100.
        const Engine::Vector2 offset{(pivot.x - sprite->Pivot().x / spriteSize.x) * size.x,
                                     (pivot.y - sprite->Pivot().y / spriteSize.y) * size.y};
        const auto& vertices = sprite->Vertices();
        const auto& uv = sprite->UV();
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            vh.AddVert({vertices[i].x / bounds.x * size.x - offset.x, vertices[i].y / bounds.y * size.y - offset.y, 0},
                       color, i < uv.size() ? uv[i] : Engine::Vector2{});
        }
        const auto& triangles = sprite->Triangles();
        // Testing i + 2 skips an incomplete last triple and avoids the unsigned wrap that size() -
        // 2 would give on an empty list.
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            vh.AddTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
        }
        return;
    }
    // Whole pixels, halves to even (the default rounding mode).
    const float spriteW = std::nearbyint(spriteSize.x);
    const float spriteH = std::nearbyint(spriteSize.y);
    const Engine::Vector4& padding = sprite->Padding();
    // Padding is in sprite pixels and is scaled to the rectangle. For r.x -100, r.width 200, a
    // sprite 100 wide and 10 of padding on each side, left is -80 and right is 80.
    const float left = r.x + r.width * padding.x / spriteW;
    const float bottom = r.y + r.height * padding.y / spriteH;
    const float right = r.x + r.width * (spriteW - padding.z) / spriteW;
    const float top = r.y + r.height * (spriteH - padding.w) / spriteH;
    const Engine::Vector4 outer = sprite->OuterUV();
    vh.AddVert({left, bottom, 0}, color, {outer.x, outer.y});
    vh.AddVert({left, top, 0}, color, {outer.x, outer.w});
    vh.AddVert({right, top, 0}, color, {outer.z, outer.w});
    vh.AddVert({right, bottom, 0}, color, {outer.z, outer.y});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void UIFillFitImage::Register() { RegisterAs<UIFillFitImage>("EngineFramework.UIFillFitImage"); }

}  // namespace EngineFramework
