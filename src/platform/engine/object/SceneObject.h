#pragma once

#include "platform/engine/object/Component.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/object/Transform.h"

#include "framework/base/Type.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class Transform;
struct SceneData;

// An object of a scene: a name, an active flag, a transform and components.
// A template (a loaded asset to be copied) belongs to no scene, is never
// active and gets no callbacks.
class SceneObject final : public EngineObject {
public:
    // A new root object in the active scene.
    static SceneObject& Create(std::string name = "SceneObject");
    static SceneObject& CreateTemplate(std::string name = "SceneObject");
    // The first object active in the hierarchy with that name, searching the
    // loaded scenes in load order, then the kept objects; none when absent.
    static SceneObject* Find(std::string_view name);

    Transform& GetTransform() const noexcept { return *mTransform; }
    Scene GetScene() const;
    bool IsTemplate() const noexcept { return mTemplate; }
    // The engine's hide flags (not saved, not editable, hidden...) as
    // their combined bits; read by editor tooling only.
    // Kept out of saved scenes and builds, and never unloaded as unused.
    static constexpr int DontSave = 52;
    int HideFlags() const noexcept { return mHideFlags; }
    void SetHideFlags(int flags) noexcept { mHideFlags = flags; }

    bool ActiveSelf() const noexcept { return mActiveSelf; }
    bool ActiveInHierarchy() const noexcept { return mActiveInHierarchy; }
    void SetActive(bool active);

    // The object's layer (see LayerMask); 0 ("Default") until set, copied
    // with the object.
    int Layer() const noexcept { return mLayer; }
    void SetLayer(int layer) noexcept { mLayer = layer; }

    // Moves this root object out of its scene so that loading another scene
    // in single mode keeps it. A child cannot be kept alone: a warning is
    // logged and nothing changes.
    void KeepAcrossSceneLoads();

    template <class T>
        requires std::is_base_of_v<Component, T> && (!std::is_same_v<T, Transform>)
    T& AddComponent() {
        auto component = std::make_unique<T>();
        T& added = *component;
        Attach(std::move(component));
        return added;
    }
    // A component of a registered type; raises ArgumentException when the
    // type cannot be created or is no component.
    Component& AddComponent(const Framework::Type& type);

    template <class T>
    T* GetComponent() const {
        for (const auto& component : mComponents) {
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        }
        return nullptr;
    }
    // The first component whose registered type is `type` or derives from
    // it; none when there is none or the component's type is unregistered.
    Component* GetComponent(const Framework::Type& type) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> result;
        for (const auto& component : mComponents) {
            if (auto* typed = dynamic_cast<T*>(component.get())) result.push_back(typed);
        }
        return result;
    }

    // Every T on this object and below it, depth first; with
    // includeInactive false only objects active in the hierarchy count.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The first T on this object or its ancestors, nearest first; with
    // includeInactive false only objects active in the hierarchy count.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Only the engine makes scene objects.
    class Key {
        friend class World;
        Key() = default;
    };
    SceneObject(Key, std::string name, bool isTemplate);
    ~SceneObject() override;

private:
    friend class World;
    void Attach(std::unique_ptr<Component> component);

    std::vector<std::unique_ptr<Component>> mComponents;  // the transform first
    Transform* mTransform = nullptr;
    SceneData* mScene = nullptr;  // none for templates and objects being built
    bool mTemplate = false;
    bool mActiveSelf = true;
    bool mActiveInHierarchy = false;
    bool mDying = false;
    int mHideFlags = 0;
    int mLayer = 0;
};

template <class T>
T* Component::GetComponent() const {
    return mSceneObject->GetComponent<T>();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> result;
    std::vector<const SceneObject*> stack{this};
    while (!stack.empty()) {
        const SceneObject* object = stack.back();
        stack.pop_back();
        if (!includeInactive && !object->ActiveInHierarchy()) continue;
        for (T* found : object->GetComponents<T>()) result.push_back(found);
        const Transform& transform = *object->mTransform;
        for (std::size_t i = transform.ChildCount(); i > 0; --i) {
            stack.push_back(&transform.GetChild(i - 1).GetSceneObject());
        }
    }
    return result;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* object = this; object != nullptr;) {
        if (includeInactive || object->ActiveInHierarchy()) {
            if (T* found = object->GetComponent<T>()) return found;
        }
        const Transform* parent = object->mTransform->Parent();
        object = parent ? &parent->GetSceneObject() : nullptr;
    }
    return nullptr;
}

}  // namespace Engine
