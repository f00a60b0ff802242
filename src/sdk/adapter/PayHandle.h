#pragma once

#include "framework/base/Routine.h"
#include "sdk/adapter/SDKAdapter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Framework::Extensions {

// A purchase's handle: observed through Completed, or waited on by a
// routine, which it keeps waiting frame by frame until it is complete.
class SDKAdapter::PayHandle final : public SDKAdapter::IPayHandle, public IRoutine {
public:
    void AddCompleted(CompletedHandler handler) override;
    // A subscriber the handle owns; it cannot be taken out again.
    void AddCompleted(PayCallback callback);
    void RemoveCompleted(CompletedHandler handler) override;
    bool IsComplete() const override { return mIsComplete; }
    std::int32_t Code() const override { return mCode; }
    const std::optional<std::string>& Message() const override { return mMessage; }

    // True while not complete.
    bool MoveNext() override { return !mIsComplete; }

    // The first completion sets the outcome and calls every subscriber in
    // order, even when one throws; the first exception passes on after all
    // have run. Later completions change nothing.
    void Complete(std::int32_t code, std::optional<std::string> message);

private:
    struct Subscriber {
        CompletedHandler handler;
        PayCallback owned;
    };

    std::vector<Subscriber> mCompleted;
    bool mIsComplete = false;
    std::int32_t mCode = -1000;
    std::optional<std::string> mMessage = "#N/A";
};

}  // namespace Framework::Extensions
