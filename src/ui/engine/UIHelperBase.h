#pragma once

#include "platform/engine/object/Behaviour.h"
#include "ui/ISceneCameraController.h"
#include "ui/IUIHelper.h"

namespace EngineFramework {

// The engine component behind the window manager's IUIHelper; every
// operation is the subclass's.
class UIHelperBase : public Engine::Behaviour, public Framework::UI::IUIHelper {
public:
    void SetISceneCameraController(Framework::UI::ISceneCameraController* sceneCameraController) noexcept {
        mSceneCameraController = sceneCameraController;
    }

protected:
    Framework::UI::ISceneCameraController* mSceneCameraController = nullptr;
};

}  // namespace EngineFramework
