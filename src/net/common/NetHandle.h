#pragma once

#include "net/common/INetHandle.h"

#include <atomic>
#include <vector>

namespace Framework::Net {

// The request handle of the direct channels, taken from the reference pool
// by Create and given back by Release. Main thread.
class NetHandle final : public INetHandle {
public:
    static NetHandle* Create();

    // Stores the answer, completes the task and hands the handle to the
    // completion callbacks once; what a callback throws is logged.
    void SetResult(std::any response, std::optional<std::string> error);

    std::int64_t HandleId() const override { return mHandleId; }
    const std::any& Response() const override { return mResponse; }
    bool IsDone() const override { return mIsDone; }
    const std::optional<std::string>& Error() const override { return mError; }
    // After completion the callback runs at once.
    void AddCompleted(NetHandleCallback callback) override;
    void RemoveCompleted(NetHandleCallback callback) override;
    Framework::Task<void> Task() override;
    void Release() override;

    // Pending while not done; the current value is Response().
    bool MoveNext() override { return !mIsDone; }
    const std::any& CurrentValue() const { return mResponse; }

    void Clear() override;

private:
    Completion<void> mValueTaskSource;
    std::any mResponse;
    bool mIsDone = false;
    std::optional<std::string> mError;
    std::vector<NetHandleCallback> mCompletCallback;
    std::int64_t mHandleId = 0;

    static std::atomic<std::int64_t> _nextHandleId;
};

}  // namespace Framework::Net
