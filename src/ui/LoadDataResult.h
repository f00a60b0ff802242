/*
 * Carries one load status through a pooled record: Create acquires it and writes the status, and
 * the setter can change it later.
 */
#pragma once

#include "framework/base/Reference.h"
#include "framework/reference/ReferencePool.h"
#include "ui/UIEnums.h"

namespace Framework::UI {

// The out-record of a window's data-loading routine. Pooled.
class LoadDataResult final : public IReference {
public:
    static LoadDataResult* Create(LoadDataStatus status) {
        auto* result = ReferencePool::Acquire<LoadDataResult>();
        result->mStatus = status;
        return result;
    }

    LoadDataStatus Status() const noexcept { return mStatus; }
    void SetStatus(LoadDataStatus value) noexcept { mStatus = value; }

    // Nothing is reset here, because Create overwrites the status on each acquire.
    void Clear() override {}

private:
    LoadDataStatus mStatus = LoadDataStatus::Success;
};

}  // namespace Framework::UI
