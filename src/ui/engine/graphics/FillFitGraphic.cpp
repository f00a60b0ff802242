/*
 * Compares the aspect ratios of picture and rectangle, then resizes one side about the pivot.
 */
#include "ui/engine/graphics/FillFitGraphic.h"

namespace EngineFramework {

Engine::Rect CoverRect(const Engine::Rect& rect, const Engine::Vector2& pivot, const Engine::Vector2& picture,
                       bool disableHorizontal, bool disableVertical) {
    if (picture.x == 0 || picture.y == 0 || rect.height == 0) return rect;
    const float r = picture.x / picture.y;
    const float q = rect.width / rect.height;
    Engine::Rect result = rect;
    const auto setHeight = [&](float height) {
        result.y += (result.height - height) * pivot.y;
        result.height = height;
    };
    const auto setWidth = [&](float width) {
        result.x += (result.width - width) * pivot.x;
        result.width = width;
    };
    // For a 100x100 picture in a 200x100 rectangle, r is 1 and q is 2: the height becomes 200 and,
    // with pivot 0.5, y moves by -50. With vertical disabled the width shrinks to 100 instead.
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

}  // namespace EngineFramework
