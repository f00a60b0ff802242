#pragma once

#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/ui/graphics/Graphic.h"

namespace EngineFramework {

// The rectangle a picture of `picture` size covers `rect` with, overflowing
// on one axis; a disabled axis fits inside instead. The changed side keeps
// the pivot fixed. Unchanged for a picture of no size.
Engine::Rect CoverRect(const Engine::Rect& rect, const Engine::Vector2& pivot, const Engine::Vector2& picture,
                       bool disableHorizontal, bool disableVertical);

// A texture image that covers its rectangle instead of stretching into it
// (stretched when both axes are disabled).
class UIFillFitTextureImage final : public Engine::UI::RawImage {
public:
    void SetDisableHorizontal(bool value) noexcept { disableHorizontal = value; }
    void SetDisableVertical(bool value) noexcept { disableVertical = value; }

    static void Register();

protected:
    void OnPopulateMesh(Engine::UI::VertexHelper& vh) override;

private:
    bool disableHorizontal = false;
    bool disableVertical = false;
};

}  // namespace EngineFramework
