#pragma once

#include "platform/ui/graphics/Graphic.h"

namespace EngineFramework {

// An image whose simple sprite covers its rectangle, overflowing on one axis,
// when it preserves the sprite's aspect; a disabled axis fits inside instead.
class UIFillFitImage final : public Engine::UI::Image {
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
