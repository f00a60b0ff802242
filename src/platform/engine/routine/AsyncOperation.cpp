#include "platform/engine/routine/AsyncOperation.h"

#include "platform/engine/services/Console.h"

namespace Engine {

void AsyncOperation::AddCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (!mDone) {
        mCompleted.push_back(std::move(callback));
        return;
    }
    try {
        callback(*this);
    } catch (...) {
        Console::LogCurrentException();
    }
}

void AsyncOperation::Complete(std::string error) {
    if (mDone) return;
    mDone = true;
    mProgress = 1;
    mError = std::move(error);
    for (auto& callback : std::exchange(mCompleted, {})) {
        try {
            callback(*this);
        } catch (...) {
            Console::LogCurrentException();
        }
    }
}

}  // namespace Engine
