#pragma once

#include "framework/base/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {

// An engine operation that the frames carry out (instantiation, scene
// loads). As a step object a routine waits on it until it is done.
class AsyncOperation : public Framework::IRoutine {
public:
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    float Progress() const noexcept { return mProgress; }
    bool IsDone() const noexcept { return mDone; }
    // Empty on success.
    const std::string& Error() const noexcept { return mError; }

    // Runs `callback` when the operation is done, at once when it already
    // is. An exception from a callback is reported to the console.
    void AddCompleted(std::function<void(AsyncOperation&)> callback);

    bool MoveNext() override { return !mDone; }

protected:
    AsyncOperation() = default;
    void SetProgress(float progress) noexcept { mProgress = progress; }
    void Complete(std::string error = {});

private:
    float mProgress = 0;
    bool mDone = false;
    std::string mError;
    std::vector<std::function<void(AsyncOperation&)>> mCompleted;
};

}  // namespace Engine
