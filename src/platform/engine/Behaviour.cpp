/*
 * Passes enabling changes on to the World, and works out the combined state on demand from the
 * behaviour's own flag and its object's hierarchy.
 */
#include "platform/engine/Behaviour.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace Engine {

void Behaviour::SetEnabled(bool enabled) { World::Get().SetEnabled(*this, enabled); }

bool Behaviour::IsActiveAndEnabled() const noexcept { return mEnabled && GetSceneObject().ActiveInHierarchy(); }

}  // namespace Engine
