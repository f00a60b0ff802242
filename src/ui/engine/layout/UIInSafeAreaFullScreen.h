/*
 * Keeps a weak reference to the camera used for the screen conversion and the safe area and
 * orientation of the last fit, with the area's origin starting off the screen at (-1, -1) so that
 * the first Changed reports a difference.
 */
#pragma once

#include "platform/engine/math/Rect.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/services/display/Screen.h"
#include "ui/engine/layout/FullScreenFitter.h"

namespace Framework::Engine::UI {

// Makes its element cover exactly the screen's safe area, anchored inside
// its parent.
class UIInSafeAreaFullScreen final : public EngineFramework::FullScreenFitter {
public:
    void SetUICamera(::Engine::Camera* camera) { uiCamera = camera; }

    static void Register();

protected:
    bool Changed() const override;
    bool DoFit() override;

private:
    ::Engine::WeakRef<::Engine::Camera> uiCamera;
    ::Engine::Rect _safeArea{-1, -1, 0, 0};
    ::Engine::ScreenOrientation _screenOrientation = ::Engine::ScreenOrientation::Portrait;
};

}  // namespace Framework::Engine::UI
