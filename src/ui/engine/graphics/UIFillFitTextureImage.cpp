/*
 * Draws a texture as one quad over the rectangle CoveredRect gives for the texture's size, or over
 * the plain pixel-adjusted rectangle when both axes are disabled. UVRect picks the part of the
 * texture shown.
 */
#include "ui/engine/graphics/UIFillFitTextureImage.h"

#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/graphics/VertexHelper.h"

namespace EngineFramework {

void UIFillFitTextureImage::OnPopulateMesh(Engine::UI::VertexHelper& vh) {
    // Cleared before the early return, so an element without a texture ends with an empty mesh.
    vh.Clear();
    const auto& texture = Texture();
    const Engine::UI::RectTransform* rect = GetRectTransform();
    if (!texture || rect == nullptr) return;
    const Engine::Rect r =
        BothAxesDisabled()
            ? GetPixelAdjustedRect()
            : CoveredRect(rect->Pivot(), {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())});
    const Engine::Rect& uv = UVRect();
    const Engine::Color& color = Color();
    vh.AddVert({r.x, r.y, 0}, color, {uv.x, uv.y});
    vh.AddVert({r.x, r.YMax(), 0}, color, {uv.x, uv.YMax()});
    vh.AddVert({r.XMax(), r.YMax(), 0}, color, {uv.XMax(), uv.YMax()});
    vh.AddVert({r.XMax(), r.y, 0}, color, {uv.XMax(), uv.y});
    // The corners run bottom left, top left, top right, bottom right; both triangles share the
    // diagonal from 0 to 2.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void UIFillFitTextureImage::Register() { RegisterAs<UIFillFitTextureImage>("EngineFramework.UIFillFitTextureImage"); }

}  // namespace EngineFramework
