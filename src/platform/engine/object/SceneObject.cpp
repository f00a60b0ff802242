/*
 * Forwards creation, activation and ownership to the World, and answers component lookups from the
 * object's own list. Both ways of adding a component end in Attach, which hands the owned
 * component to World::AttachComponent. A template is created with no scene, so GetScene gives it a
 * default Scene.
 */
#include "platform/engine/object/SceneObject.h"

#include "platform/engine/object/Transform.h"
#include "platform/engine/World.h"

#include "framework/base/Exceptions.h"

namespace Engine {

SceneObject::SceneObject(Key, std::string name, bool isTemplate) : mTemplate(isTemplate) { SetName(std::move(name)); }

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name) {
    World& world = World::Get();
    return world.NewObject(std::move(name), false, &world.ActiveScene());
}

SceneObject& SceneObject::CreateTemplate(std::string name) { return World::Get().NewObject(std::move(name), true, nullptr); }

SceneObject* SceneObject::Find(std::string_view name) { return World::Get().FindByName(name); }

Scene SceneObject::GetScene() const { return mScene ? World::SceneOf(*mScene) : Scene(); }

void SceneObject::SetActive(bool active) { World::Get().SetActive(*this, active); }

void SceneObject::KeepAcrossSceneLoads() { World::Get().KeepAcrossSceneLoads(*this); }

Component& SceneObject::AddComponent(const Framework::Type& type) {
    // Types are compared by address, and before creation, so nothing is built for a refused
    // transform.
    if (&type == &Framework::TypeOf<Transform>()) {
        throw Framework::ArgumentException("A scene object has exactly one transform.");
    }
    auto component = Framework::CreateInstanceAs<Component>(type);
    if (!component) throw Framework::ArgumentException("\"" + type.FullName() + "\" is not a component type.");
    // Taken before the move, which leaves the pointer empty.
    Component& added = *component;
    Attach(std::move(component));
    return added;
}

Component* SceneObject::GetComponent(const Framework::Type& type) const {
    auto& registry = Framework::TypeRegistry::Instance();
    for (const auto& component : mComponents) {
        const Component& held = *component;
        // typeid on a reference gives the component's dynamic type; if that is not registered the
        // component is passed over, even when a base of it is.
        const Framework::Type* own = registry.Find(typeid(held));
        if (own != nullptr && type.IsAssignableFrom(*own)) return component.get();
    }
    return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    World::Get().AttachComponent(*this, std::move(component));
}

}  // namespace Engine
