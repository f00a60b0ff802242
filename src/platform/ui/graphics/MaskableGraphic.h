#pragma once

#include "platform/ui/graphics/Graphic.h"

namespace Engine::UI {

// A graphic that masks may clip. Hit testing asks a graphic that is also a
// raycast filter (ICanvasRaycastFilter) whether it takes the point.
class MaskableGraphic : public Graphic {
public:
    bool Maskable() const noexcept { return mMaskable; }
    void SetMaskable(bool value) noexcept { mMaskable = value; }

    static void Register();

protected:
    MaskableGraphic() = default;

private:
    bool mMaskable = true;
};

}  // namespace Engine::UI
