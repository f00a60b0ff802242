/*
 * Times a press with a routine that a release or exit cancels.
 */
#include "ui/engine/input/LongPressListener.h"

namespace EngineFramework {

void LongPressListener::OnPointerDown(Engine::UI::PointerEventData&) {
    Stop();
    mHoldWait.Reset();
    mRoutine = StartRoutine(Hold());
}

Engine::Routine LongPressListener::Hold() {
    co_await mHoldWait;
    // Cleared before the callbacks run, so a handler that leads to Stop() does not try to stop the
    // routine it is running in.
    mRoutine = {};
    if (mLongPress.Count() > 0) mLongPress.Invoke();
}

void LongPressListener::Stop() {
    if (mRoutine) StopRoutine(mRoutine);
    mRoutine = {};
}

void LongPressListener::End() {
    Stop();
    if (mLongPressEnd.Count() > 0) mLongPressEnd.Invoke();
}

void LongPressListener::Register() {
    Framework::RegisterType<LongPressListener, Engine::UI::UIBehaviour>("EngineFramework.LongPressListener");
}

}  // namespace EngineFramework
