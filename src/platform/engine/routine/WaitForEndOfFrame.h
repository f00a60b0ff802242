#pragma once

#include "framework/base/Routine.h"

namespace Engine {

// The step that makes a routine wait for the end of the current frame,
// after every late update. One object may be yielded again and again.
class WaitForEndOfFrame final : public Framework::IRoutine {
public:
    bool MoveNext() override { return false; }

    // A shared instance, for routines that do not keep their own.
    static WaitForEndOfFrame& Shared();
};

}  // namespace Engine
