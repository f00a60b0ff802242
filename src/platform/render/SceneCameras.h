#pragma once

#include "platform/engine/object/Camera.h"

namespace Engine::Rendering {

enum class ShadowProjection { CloseFit = 0, StableFit = 1 };

// The scene-wide camera and shadow settings the pipeline reads. Main thread
// only.
class SceneCameras {
public:
    // The first active and enabled camera tagged "MainCamera", looked up on
    // every call; none when there is none.
    static Camera* MainCamera();

    static ShadowProjection GetShadowProjection();
    static void SetShadowProjection(ShadowProjection projection);
    static void Reset();
};

}  // namespace Engine::Rendering
