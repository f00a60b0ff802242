#pragma once

namespace Framework {

// The step protocol of routines: a routine, or a step object a routine waits
// on (a load handle, an operation), is polled once per frame by whoever runs
// it. MoveNext advances and answers false once it has finished; a step object
// answers true while it is still pending.
class IRoutine {
public:
    virtual ~IRoutine() = default;

    virtual bool MoveNext() = 0;

    // What to wait for before the next MoveNext: another routine or step
    // object, run until it finishes (the runner may also know special waits,
    // such as the end of the frame); none means the next frame. Owned by this
    // routine and valid until its next MoveNext.
    virtual IRoutine* Current() const { return nullptr; }
};

}  // namespace Framework
