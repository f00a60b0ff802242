/*
 * Forwards a component's transform and name to its scene object, so mSceneObject must be set
 * before these are called.
 */
#include "platform/engine/object/Component.h"

#include "platform/engine/object/SceneObject.h"

namespace Engine {

Transform& Component::GetTransform() const noexcept { return mSceneObject->GetTransform(); }

const std::string& Component::Name() const { return mSceneObject->Name(); }

void Component::SetName(std::string name) { mSceneObject->SetName(std::move(name)); }

}  // namespace Engine
