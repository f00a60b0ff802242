#pragma once

#include "platform/engine/object/EngineObject.h"

namespace Engine {

class SceneObject;
class Transform;

// A part of a scene object. Its name is its object's name. Created with
// SceneObject::AddComponent (or by the scene reader from its registered type
// name), owned by its object.
class Component : public EngineObject {
public:
    SceneObject& GetSceneObject() const noexcept { return *mSceneObject; }
    Transform& GetTransform() const noexcept;

    const std::string& Name() const override;
    void SetName(std::string name) override;

    template <class T>
    T* GetComponent() const;

protected:
    Component() = default;

private:
    friend class World;
    SceneObject* mSceneObject = nullptr;
};

}  // namespace Engine
