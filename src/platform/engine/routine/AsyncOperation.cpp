#include "platform/engine/routine/AsyncOperation.h"

#include "platform/engine/services/Console.h"

#include <utility>

namespace Engine {

void AsyncOperation::AddCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    // Only Complete sets the completion, so the operation is alive when
    // this runs.
    mCompletion.OnCompleted([this, callback = std::move(callback)](const Framework::Completion<>&) {
        try {
            callback(*this);
        } catch (...) {
            Console::LogCurrentException();
        }
    });
}

void AsyncOperation::Complete(std::string error) {
    if (IsDone()) return;
    mProgress = 1;
    mError = std::move(error);
    try {
        mCompletion.TrySetResult();
    } catch (...) {
        // From a coroutine that awaited the operation.
        Console::LogCurrentException();
    }
}

}  // namespace Engine
