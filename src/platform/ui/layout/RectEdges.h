#pragma once

#include "platform/ui/layout/RectTransform.h"

#include <cstdint>

namespace Engine::UI {

enum class RectEdge : std::int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// Places the rectangle against one edge of its parent, `inset` in from it
// and `size` long across it: both anchors go to that edge on its axis; the
// other axis is left as it is.
void SetInsetAndSizeFromParentEdge(RectTransform& rect, RectEdge edge, float inset, float size);

}  // namespace Engine::UI
