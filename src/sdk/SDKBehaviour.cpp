/*
 * Both accessors return the cached weak reference while it still resolves and otherwise ask the
 * engine again; the caches are mutable so that const callers can fill them.
 */
#include "sdk/SDKBehaviour.h"

namespace EngineSdkConverter::SDK {

Engine::SceneObject& SDKBehaviour::SceneObject() const {
    if (Engine::SceneObject* cached = mSceneObject.Get()) return *cached;
    Engine::SceneObject& object = GetSceneObject();
    mSceneObject = &object;
    return object;
}

Engine::Transform& SDKBehaviour::Transform() const {
    if (Engine::Transform* cached = mTransform.Get()) return *cached;
    Engine::Transform& transform = GetTransform();
    mTransform = &transform;
    return transform;
}

}  // namespace EngineSdkConverter::SDK
