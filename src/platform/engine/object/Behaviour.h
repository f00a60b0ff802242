#pragma once

#include "platform/engine/object/Component.h"
#include "platform/engine/routine/Routine.h"
#include "platform/engine/routine/RoutineHandle.h"

#include "framework/base/Routine.h"

#include <cstddef>
#include <memory>

namespace Engine {

// A component with the engine's callbacks. For a scene object that is active
// in the hierarchy the engine calls, in this order:
// - Awake once, when the object is first active (also while disabled);
// - OnEnable each time the component becomes enabled and active;
// - Start once, at the start of the first frame after it was enabled, before
//   that frame's fixed updates (so a component made during a frame first
//   updates in the next one);
// - each frame: FixedUpdate (0..n times, on the fixed step), Update,
//   LateUpdate, OnGUI (after rendering), OnEndOfFrame, while enabled and
//   active;
// - OnDisable when it stops being enabled and active, and before OnDestroy;
// - OnDestroy at the end of the frame in which it was destroyed, when it had
//   woken.
// An exception from a callback is reported to the console; the frame goes on.
//
// Routines run for a component from their first step, taken inside
// StartRoutine, until they finish, fail (reported to the console), are
// stopped, or the component's object is deactivated or destroyed; disabling
// only the component does not stop them. Waiting routines resume after the
// frame's updates (next frame) or after its late updates (end of frame).
class Behaviour : public Component {
public:
    bool Enabled() const noexcept { return mEnabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const noexcept;

    // Refused, with an error on the console and an empty handle, while the
    // object is not active in the hierarchy.
    RoutineHandle StartRoutine(std::unique_ptr<Framework::IRoutine> routine);
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

protected:
    Behaviour() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnEndOfFrame() {}
    // The immediate-mode GUI stage, after the frame's rendering (see GUI).
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The application was paused or resumed (Application::SetPaused); told
    // to the behaviours that are active and enabled.
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class World;

    bool mEnabled = true;
    bool mAwoken = false;
    bool mEnableCalled = false;
    bool mStarted = false;
    bool mStartQueued = false;
    std::size_t mSlot = 0;
};

}  // namespace Engine
