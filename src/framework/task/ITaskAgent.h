#pragma once

#include "framework/task/TaskStatus.h"

namespace Framework {

// Runs one task of type T at a time for a task pool.
template <class T>
class ITaskAgent {
public:
    virtual ~ITaskAgent() = default;

    // The task it runs, or none.
    virtual T* Task() const = 0;
    virtual void Init() = 0;
    virtual StartTaskStatus Start(T* task) = 0;
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    // Forgets the task and becomes free.
    virtual void Reset() = 0;
    virtual void Dispose() = 0;
};

}  // namespace Framework
