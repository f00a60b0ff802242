#pragma once

#include "platform/ui/graphics/Graphic.h"
#include "ui/engine/graphics/FillFitGraphic.h"

namespace EngineFramework {

// An image whose simple sprite covers its rectangle, overflowing on one axis,
// when it preserves the sprite's aspect; a disabled axis fits inside instead.
class UIFillFitImage final : public FillFitGraphic<Engine::UI::Image> {
public:
    static void Register();

protected:
    void OnPopulateMesh(Engine::UI::VertexHelper& vh) override;
};

}  // namespace EngineFramework
