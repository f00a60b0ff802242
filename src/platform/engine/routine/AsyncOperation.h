#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Routine.h"

#include <functional>
#include <string>

namespace Engine {

// An engine operation that the frames carry out (instantiation, scene
// loads). As a step object a routine waits on it until it is done; a
// coroutine may co_await its Task().
class AsyncOperation : public Framework::IRoutine {
public:
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    float Progress() const noexcept { return mProgress; }
    bool IsDone() const { return mCompletion.IsDone(); }
    // Empty on success.
    const std::string& Error() const noexcept { return mError; }

    // Runs `callback` when the operation is done, at once when it already
    // is. An exception from a callback is reported to the console.
    void AddCompleted(std::function<void(AsyncOperation&)> callback);
    // Completes when the operation is done, failed or not (Error tells).
    Framework::Completion<> Task() const { return mCompletion; }

    bool MoveNext() override { return !IsDone(); }

protected:
    AsyncOperation() = default;
    void SetProgress(float progress) noexcept { mProgress = progress; }
    void Complete(std::string error = {});

private:
    float mProgress = 0;
    std::string mError;
    Framework::Completion<> mCompletion;
};

}  // namespace Engine
