#pragma once

#include "platform/engine/routine/RoutineHandle.h"

#include "framework/base/Routine.h"

#include <memory>
#include <vector>

namespace Engine {

class Behaviour;
class SceneObject;

enum class RoutineWait : unsigned char { None, NextFrame, EndOfFrame };

struct RoutineEntry {
    Behaviour* owner = nullptr;
    std::unique_ptr<Framework::IRoutine> root;
    // The nested routines and step objects being waited on, innermost last.
    std::vector<Framework::IRoutine*> stack;
    RoutineWait wait = RoutineWait::None;
    bool running = false;
    bool finished = false;
};

// Runs the routines of all components. Internal to the engine; main thread.
class RoutineRunner {
public:
    // Runs the first step at once.
    RoutineHandle Start(Behaviour& owner, std::unique_ptr<Framework::IRoutine> routine);
    void Stop(const RoutineHandle& handle);
    void StopOwnedBy(const Behaviour& owner);
    void StopOnObject(const SceneObject& object);
    // Resumes the routines that waited for `point` before this call.
    void Resume(RoutineWait point);
    void Clear();

private:
    void Advance(RoutineEntry& entry);
    static void Finish(RoutineEntry& entry);

    std::vector<std::shared_ptr<RoutineEntry>> mEntries;
    // The entries one Resume goes through; kept to spare an allocation a frame.
    std::vector<std::shared_ptr<RoutineEntry>> mDue;
};

}  // namespace Engine
