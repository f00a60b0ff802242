/*
 * Turns pointer down, up and exit into a long-press event and an end event. Pointer down starts
 * the Hold routine, which raises LongPress if its wait completes; up and exit both go through End,
 * which stops the routine before raising LongPressEnd.
 */
#pragma once

#include "framework/base/Delegate.h"
#include "platform/engine/routine/Routine.h"
#include "platform/engine/routine/RoutineHandle.h"
#include "platform/engine/routine/WaitForSeconds.h"
#include "platform/ui/events/EventInterfaces.h"
#include "platform/ui/UIBehaviour.h"

namespace EngineFramework {

// A press held for 0.5 s of game time raises LongPress; every release or
// exit raises LongPressEnd, whether the long press came or not.
class LongPressListener final : public Engine::UI::UIBehaviour,
                                public Engine::UI::IPointerDownHandler,
                                public Engine::UI::IPointerUpHandler,
                                public Engine::UI::IPointerExitHandler {
public:
    Framework::MulticastDelegate<void()>& LongPress() noexcept { return mLongPress; }
    Framework::MulticastDelegate<void()>& LongPressEnd() noexcept { return mLongPressEnd; }

    void OnPointerDown(Engine::UI::PointerEventData& data) override;
    void OnPointerUp(Engine::UI::PointerEventData&) override { End(); }
    // Shares End with the release, so an exit followed by a release raises LongPressEnd twice.
    void OnPointerExit(Engine::UI::PointerEventData&) override { End(); }

    static void Register();

private:
    Engine::Routine Hold();
    void Stop();
    void End();

    Framework::MulticastDelegate<void()> mLongPress;
    Framework::MulticastDelegate<void()> mLongPressEnd;
    // One wait object serves every press, so OnPointerDown resets it before starting Hold.
    Engine::WaitForSeconds mHoldWait{0.5f};
    // Set only while a hold is pending; Stop relies on this to know whether there is a routine to
    // stop.
    Engine::RoutineHandle mRoutine;
};

}  // namespace EngineFramework
