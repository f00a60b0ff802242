#pragma once

#include "platform/ui/graphics/Graphic.h"
#include "ui/engine/graphics/FillFitGraphic.h"

namespace EngineFramework {

// A texture image that covers its rectangle instead of stretching into it
// (stretched when both axes are disabled).
class UIFillFitTextureImage final : public FillFitGraphic<Engine::UI::RawImage> {
public:
    static void Register();

protected:
    void OnPopulateMesh(Engine::UI::VertexHelper& vh) override;
};

}  // namespace EngineFramework
