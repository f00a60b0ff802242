#pragma once

#include "platform/engine/object/Camera.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/ui/layout/RectTransform.h"
#include "ui/IUIManager.h"

namespace EngineFramework {

// The UI camera and root, set once by the UI helper when it wakes.
class UIManagerExtension {
public:
    static void SetUICamera(Engine::Camera* camera) { mUICamera = camera; }
    static void SetUIRoot(Engine::UI::RectTransform* root) { mUIRoot = root; }
    // The manager is not used: these read as operations of the manager.
    static Engine::Camera* GetUICamera(Framework::UI::IUIManager*) { return mUICamera.Get(); }
    static Engine::UI::RectTransform* GetUIRoot(Framework::UI::IUIManager*) { return mUIRoot.Get(); }

private:
    static inline Engine::WeakRef<Engine::Camera> mUICamera;
    static inline Engine::WeakRef<Engine::UI::RectTransform> mUIRoot;
};

}  // namespace EngineFramework
