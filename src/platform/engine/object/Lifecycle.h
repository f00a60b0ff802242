#pragma once

#include "platform/engine/World.h"

#include <vector>

namespace Engine {

// The callbacks of behaviours in the engine's order (wake, enable, start,
// fixed update, update, late update, end of frame, disable; destroy is the
// object table's) and the activation that drives wake, enable and disable.
// Every callback goes through Call, so an exception from one is reported
// and the others still run.
class World::Lifecycle {
public:
    explicit Lifecycle(RoutineRunner& routines) : mRoutines(routines) {}

    static void Call(Behaviour& behaviour, void (Behaviour::*callback)());
    static std::vector<Behaviour*> BehavioursOf(const SceneObject& object);

    // Frame callbacks reach behaviours in the order they were added.
    void Add(Behaviour& behaviour);
    void Remove(Behaviour& behaviour);

    void Wake(Behaviour& behaviour);
    // Enables a behaviour that is enabled and active but not yet told so,
    // and queues its start when it has none yet.
    void EnableIfDue(Behaviour& behaviour);
    void DisableIfDue(Behaviour& behaviour);
    // Brings an object and its subtree in line with their active flags,
    // scenes and destruction.
    void RefreshActivation(SceneObject& object);
    void SetActive(SceneObject& object, bool active);
    void SetEnabled(Behaviour& behaviour, bool enabled);

    void RunStarts();
    // Behaviours added by the callbacks wait for the next pass.
    void ForEachEligible(void (Behaviour::*callback)());
    // Closes the gaps that removed behaviours left.
    void Compact();
    void Clear();

private:
    RoutineRunner& mRoutines;
    std::vector<Behaviour*> mBehaviours;  // creation order; none where removed
    bool mNeedsCompaction = false;
    std::vector<WeakRef<Behaviour>> mPendingStart;
};

}  // namespace Engine
