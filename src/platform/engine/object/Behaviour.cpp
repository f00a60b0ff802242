/*
 * Forwards a component's enabling and routine requests to the single World, which carries them
 * out. Starting a routine first checks that the object is active; stopping has no such check.
 */
#include "platform/engine/object/Behaviour.h"

#include "platform/engine/services/Console.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/World.h"

namespace Engine {

void Behaviour::SetEnabled(bool enabled) { World::Get().SetEnabled(*this, enabled); }

bool Behaviour::IsActiveAndEnabled() const noexcept { return mEnabled && GetSceneObject().ActiveInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(std::unique_ptr<Framework::IRoutine> routine) {
    // Tests the object only, so a disabled component on an active object can still start routines.
    if (!GetSceneObject().ActiveInHierarchy()) {
        Console::LogError("A routine cannot start on \"" + Name() + "\": the object is not active.");
        return {};
    }
    return World::Get().Routines().Start(*this, std::move(routine));
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // Moves the routine to the heap so both overloads share one check.
    return StartRoutine(std::make_unique<Routine>(std::move(routine)));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) { World::Get().Routines().Stop(handle); }

void Behaviour::StopAllRoutines() { World::Get().Routines().StopOwnedBy(*this); }

}  // namespace Engine
