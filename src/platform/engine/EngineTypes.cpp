#include "platform/engine/EngineTypes.h"

#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

#include "framework/base/Type.h"

#include <mutex>

namespace Engine {

void RegisterEngineTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Framework::RegisterType<EngineObject>("Engine.EngineObject");
        Framework::RegisterType<SceneObject, EngineObject>("Engine.SceneObject");
        Framework::RegisterType<Component, EngineObject>("Engine.Component");
        Framework::RegisterType<Transform, Component>("Engine.Transform");
        Framework::RegisterType<Behaviour, Component>("Engine.Behaviour");
        Camera::Register();
    });
}

}  // namespace Engine
