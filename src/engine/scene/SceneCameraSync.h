#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/EngineObject.h"

namespace EngineFramework {

// Keeps one camera's projection equal to another's, every frame.
class SceneCameraSync final : public Engine::Behaviour {
public:
    void Update() override;
    // Copies what differs; `force` copies everything.
    void SyncCamera(bool force);

    void SetCameras(Engine::Camera* source, Engine::Camera* destination) {
        srcCamera = source;
        dstCamera = destination;
    }

    // |a - b| below a relative millionth, or below a few subnormal steps
    // near zero.
    static bool Approximately(float a, float b);

    static void Register();

private:
    Engine::WeakRef<Engine::Camera> srcCamera;
    Engine::WeakRef<Engine::Camera> dstCamera;
};

}  // namespace EngineFramework
