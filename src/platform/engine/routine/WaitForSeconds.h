#pragma once

#include "platform/engine/Time.h"

#include "framework/base/Routine.h"

namespace Engine {

// A wait of scaled game time, as a step a routine awaits. Its clock starts
// at the first poll after it was made, finished or reset, so one object
// serves wait after wait; a routine stopped while waiting leaves it to be
// reset before the next wait.
class WaitForSeconds final : public Framework::IRoutine {
public:
    explicit WaitForSeconds(float seconds) noexcept : mSeconds(seconds) {}

    float Seconds() const noexcept { return mSeconds; }
    void Reset() noexcept { mStarted = false; }

    bool MoveNext() override {
        const float now = Time::TimeSinceStartup();
        if (!mStarted) {
            mStarted = true;
            mUntil = now + mSeconds;
        }
        if (now < mUntil) return true;
        mStarted = false;
        return false;
    }

private:
    float mSeconds;
    float mUntil = 0;
    bool mStarted = false;
};

}  // namespace Engine
