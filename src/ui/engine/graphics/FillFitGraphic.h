#pragma once

#include "framework/base/Type.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/scene/Field.h"

#include <string_view>

namespace EngineFramework {

// The rectangle a picture of `picture` size covers `rect` with, overflowing
// on one axis; a disabled axis fits inside instead. The changed side keeps
// the pivot fixed. Unchanged for a picture of no size.
Engine::Rect CoverRect(const Engine::Rect& rect, const Engine::Vector2& pivot, const Engine::Vector2& picture,
                       bool disableHorizontal, bool disableVertical);

// A graphic of kind G that covers its rectangle with its picture, with the
// two axes that may fit inside instead.
template <class G>
class FillFitGraphic : public G {
public:
    void SetDisableHorizontal(bool value) noexcept { disableHorizontal = value; }
    void SetDisableVertical(bool value) noexcept { disableVertical = value; }

protected:
    // The pixel-adjusted rectangle covered by a picture of `picture` size.
    Engine::Rect CoveredRect(const Engine::Vector2& pivot, const Engine::Vector2& picture) const {
        return CoverRect(this->GetPixelAdjustedRect(), pivot, picture, disableHorizontal, disableVertical);
    }
    bool BothAxesDisabled() const noexcept { return disableHorizontal && disableVertical; }

    // Registers T, derived from this, with G as its base and the two axes as
    // authored fields.
    template <class T>
    static void RegisterAs(std::string_view fullName) {
        Framework::RegisterType<T, G>(fullName)
            .AddField(Engine::Field<&FillFitGraphic::disableHorizontal>("disableHorizontal"))
            .AddField(Engine::Field<&FillFitGraphic::disableVertical>("disableVertical"));
    }

private:
    bool disableHorizontal = false;
    bool disableVertical = false;
};

}  // namespace EngineFramework
