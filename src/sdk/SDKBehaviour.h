#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"

namespace EngineSdkConverter::SDK {

// Base component of the SDK bridge's engine objects: its scene object and
// transform, looked up on first read and cached until destroyed.
class SDKBehaviour : public Engine::Behaviour {
public:
    // Named as the bridge's script surface names them; the engine's types of
    // the same names are written qualified here.
    Engine::SceneObject& SceneObject() const;
    Engine::Transform& Transform() const;

protected:
    SDKBehaviour() = default;

private:
    mutable Engine::WeakRef<Engine::SceneObject> mSceneObject;
    mutable Engine::WeakRef<Engine::Transform> mTransform;
};

}  // namespace EngineSdkConverter::SDK
