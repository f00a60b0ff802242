#pragma once

#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Light.h"

namespace Engine::Rendering {

// The scene's global render settings. Main thread only.
class RenderSettings {
public:
    static bool Fog();
    static void SetFog(bool enabled);
    // The scene's sun, or none.
    static Light* Sun();
    static void SetSun(Light* light);
    static void Reset();
};

// Immediate-mode device state.
class GL {
public:
    // Front and back faces swap (drawing mirrored views).
    static bool InvertCulling();
    static void SetInvertCulling(bool value);
    static void Reset();
};

}  // namespace Engine::Rendering
