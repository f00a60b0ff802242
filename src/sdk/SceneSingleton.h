#pragma once

#include "framework/base/Type.h"
#include "platform/engine/Engine.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "sdk/SDKBehaviour.h"

#include <string>

namespace EngineSdkConverter::SDK {

// A component that exists once: found in the loaded scenes or made on first
// use under the persistent root object "Boot". T is the concrete component,
// itself a SceneSingleton<T>; each T has its own instance and root. Main
// thread only.
template <class T>
class SceneSingleton : public SDKBehaviour {
public:
    // The instance, found or made on first use.
    static T& Instance();

    // Does nothing; reading Instance to call it makes the singleton exist.
    void Startup() {}
    // UnRegisterMsg, Dispose, forgets the instance and destroys the object
    // (whose destroy hook runs UnRegisterMsg once more).
    void DestroySelf();

    virtual void Init() { RegisterMsg(); }
    virtual void RegisterMsg() {}
    virtual void UnRegisterMsg() {}
    virtual void Dispose() {}

protected:
    SceneSingleton() = default;

    void Awake() override;
    void OnDestroy() override;

    static inline Engine::WeakRef<T> mInstance;
    static inline Engine::WeakRef<Engine::Transform> BootRoot;
};

template <class T>
T& SceneSingleton<T>::Instance() {
    if (T* held = mInstance.Get()) return *held;
    if (T* found = Engine::FindComponent<T>()) {
        mInstance = found;
        return *found;
    }
    Engine::SceneObject& object = Engine::SceneObject::Create(std::string(Framework::TypeOf<T>().Name()));
    T& created = object.template AddComponent<T>();
    mInstance = &created;
    if (!BootRoot) {
        if (Engine::SceneObject* boot = Engine::SceneObject::Find("Boot")) {
            BootRoot = &boot->GetTransform();
        } else {
            Engine::SceneObject& made = Engine::SceneObject::Create("Boot");
            made.KeepAcrossSceneLoads();
            BootRoot = &made.GetTransform();
        }
    }
    object.GetTransform().SetParent(BootRoot.Get());
    return created;
}

template <class T>
void SceneSingleton<T>::DestroySelf() {
    UnRegisterMsg();
    Dispose();
    mInstance = {};
    Engine::Destroy(&GetSceneObject());
}

template <class T>
void SceneSingleton<T>::Awake() {
    if (!mInstance) mInstance = static_cast<T*>(this);
    GetSceneObject().KeepAcrossSceneLoads();
    Init();
}

template <class T>
void SceneSingleton<T>::OnDestroy() {
    UnRegisterMsg();
    mInstance = {};
}

}  // namespace EngineSdkConverter::SDK
