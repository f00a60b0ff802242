/*
 * Draws a texture so that it covers its rectangle without distortion. OnPopulateMesh takes the
 * pixel-adjusted rectangle, lets CoverRect resize it to the texture's aspect, and writes it as one
 * quad of two triangles.
 */
#include "ui/engine/UIFillFitTextureImage.h"

#include "platform/engine/scene/Field.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/graphics/VertexHelper.h"

namespace EngineFramework {

// Keeps one side and resizes the other about the pivot. For a 200 by 100 rectangle and a square
// picture, r is 1 and q is 2, so the height grows to 200 and, with pivot 0.5, y moves by -50; with
// disableVertical the width shrinks to 100 instead and x moves by 50.
Engine::Rect CoverRect(const Engine::Rect& rect, const Engine::Vector2& pivot, const Engine::Vector2& picture,
                       bool disableHorizontal, bool disableVertical) {
    // These values are divisors, so a zero leaves the rectangle as it was.
    if (picture.x == 0 || picture.y == 0 || rect.height == 0) return rect;
    const float r = picture.x / picture.y;
    const float q = rect.width / rect.height;
    Engine::Rect result = rect;
    const auto setHeight = [&](float height) {
        // The shift reads the old height, so it must come before the new one is stored.
        result.y += (result.height - height) * pivot.y;
        result.height = height;
    };
    const auto setWidth = [&](float width) {
        result.x += (result.width - width) * pivot.x;
        result.width = width;
    };
    if (r <= q) {
        if (disableVertical) {
            setWidth(rect.height * r);
        } else {
            setHeight(rect.width / r);
        }
    } else if (disableHorizontal) {
        setHeight(rect.width / r);
    } else {
        setWidth(rect.height * r);
    }
    return result;
}

void UIFillFitTextureImage::OnPopulateMesh(Engine::UI::VertexHelper& vh) {
    vh.Clear();
    const auto& texture = Texture();
    const Engine::UI::RectTransform* rect = GetRectTransform();
    if (!texture || rect == nullptr) return;
    Engine::Rect r = GetPixelAdjustedRect();
    // With both axes disabled the texture is simply stretched over the rectangle.
    if (!(disableHorizontal && disableVertical)) {
        r = CoverRect(r, rect->Pivot(),
                      {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())}, disableHorizontal,
                      disableVertical);
    }
    const Engine::Rect& uv = UVRect();
    const Engine::Color& color = Color();
    vh.AddVert({r.x, r.y, 0}, color, {uv.x, uv.y});
    vh.AddVert({r.x, r.YMax(), 0}, color, {uv.x, uv.YMax()});
    vh.AddVert({r.XMax(), r.YMax(), 0}, color, {uv.XMax(), uv.YMax()});
    vh.AddVert({r.XMax(), r.y, 0}, color, {uv.XMax(), uv.y});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void UIFillFitTextureImage::Register() {
    Framework::RegisterType<UIFillFitTextureImage, Engine::UI::RawImage>("EngineFramework.UIFillFitTextureImage")
        .AddField(Engine::Field<&UIFillFitTextureImage::disableHorizontal>("disableHorizontal"))
        .AddField(Engine::Field<&UIFillFitTextureImage::disableVertical>("disableVertical"));
}

}  // namespace EngineFramework
