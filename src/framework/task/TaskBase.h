#pragma once

#include "framework/base/Reference.h"

#include <any>
#include <cstdint>
#include <string>

namespace Framework {

// A pooled task of a task pool: higher priority runs first; Done is set by
// the agent (or the task) when it has finished.
class TaskBase : public IReference {
public:
    int SerialId() const noexcept { return mSerialId; }
    const std::string& Tag() const noexcept { return mTag; }
    int Priority() const noexcept { return mPriority; }
    const std::any& UserData() const noexcept { return mUserData; }
    bool Done() const noexcept { return mDone; }
    void SetDone(bool value) noexcept { mDone = value; }

    void Init(int serialId, std::string tag, int priority, std::any userData);
    void Clear() override;

private:
    std::int32_t mSerialId = 0;
    std::string mTag;
    std::int32_t mPriority = 0;
    std::any mUserData;
    bool mDone = false;
};

}  // namespace Framework
