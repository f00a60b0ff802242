#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/services/display/Screen.h"
#include "ui/engine/layout/FullScreenFitter.h"

#include <optional>

namespace EngineFramework {

// Makes its element cover the whole screen as the UI camera sees it,
// whatever safe area its parents keep to; with keepOriginalAspect a
// background picture keeps its aspect, scaled to the screen's height when
// the screen is taller than the picture.
class UIIgnoreSafeAreaFullScreen final : public FullScreenFitter {
public:
    void SetKeepOriginalAspect(bool value) noexcept { keepOriginalAspect = value; }

    static void Register();

protected:
    void Awake() override;
    bool Changed() const override;
    bool DoFit() override;

private:
    bool keepOriginalAspect = false;
    std::optional<Engine::Vector2> _originalImageSize;
    int _screenWidth = 0;
    int _screenHeight = 0;
    Engine::ScreenOrientation _screenOrientation = Engine::ScreenOrientation::Portrait;
};

}  // namespace EngineFramework
