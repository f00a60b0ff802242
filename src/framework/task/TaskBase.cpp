/*
 * Sets a task's fields for a new run and empties them afterwards, so a reused object carries
 * nothing over.
 */
#include "framework/task/TaskBase.h"

namespace Framework {

void TaskBase::Init(int serialId, std::string tag, int priority, std::any userData) {
    mSerialId = serialId;
    mTag = std::move(tag);
    mPriority = priority;
    mUserData = std::move(userData);
    // A flag left set would make the pool free the task before its first tick.
    mDone = false;
}

void TaskBase::Clear() {
    mSerialId = 0;
    mTag.clear();
    mPriority = 0;
    mUserData.reset();
    mDone = false;
}

}  // namespace Framework
