/*
 * Steps a coroutine and reports what it waits for.
 */
#include "platform/engine/routine/Routine.h"

namespace Engine {

WaitForEndOfFrame& WaitForEndOfFrame::Shared() {
    static WaitForEndOfFrame wait;
    return wait;
}

bool Routine::MoveNext() {
    if (!mHandle || mHandle.done()) return false;
    mHandle.resume();
    // The error is taken out, so it surfaces once; the next call finds the coroutine done and
    // returns false.
    if (auto error = std::exchange(mHandle.promise().error, nullptr)) std::rethrow_exception(error);
    return !mHandle.done();
}

Framework::IRoutine* Routine::Current() const { return mHandle && !mHandle.done() ? mHandle.promise().current : nullptr; }

}  // namespace Engine
