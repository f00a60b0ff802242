/*
 * Works on copies of the layout values, changes them on one axis and writes them all back through
 * the setters.
 */
#include "platform/ui/layout/RectEdges.h"

namespace Engine::UI {

void SetInsetAndSizeFromParentEdge(RectTransform& rect, RectEdge edge, float inset, float size) {
    const bool vertical = edge == RectEdge::Top || edge == RectEdge::Bottom;
    const bool end = edge == RectEdge::Top || edge == RectEdge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    Vector2 anchorMin = rect.AnchorMin();
    Vector2 anchorMax = rect.AnchorMax();
    Vector2 sizeDelta = rect.SizeDelta();
    Vector2 position = rect.AnchoredPosition();
    // With inset 10, size 100 and pivot 0.25, the right edge gives -(10 + 75) = -85 and the left
    // edge 10 + 25 = 35.
    const float pivot = vertical ? rect.Pivot().y : rect.Pivot().x;
    // From the edge to the pivot.
    const float along = end ? -(inset + size * (1 - pivot)) : inset + size * pivot;
    if (vertical) {
        anchorMin.y = anchorMax.y = anchor;
        // With both anchors on one point the parent's size drops out, so the size delta is the
        // whole length.
        sizeDelta.y = size;
        position.y = along;
    } else {
        anchorMin.x = anchorMax.x = anchor;
        sizeDelta.x = size;
        position.x = along;
    }
    rect.SetAnchorMin(anchorMin);
    rect.SetAnchorMax(anchorMax);
    rect.SetSizeDelta(sizeDelta);
    rect.SetAnchoredPosition(position);
}

}  // namespace Engine::UI
