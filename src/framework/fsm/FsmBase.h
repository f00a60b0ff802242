#pragma once

#include "framework/base/Type.h"
#include "framework/fsm/IFsmState.h"

#include <optional>
#include <string>
#include <vector>

namespace Framework::Fsm {

// What every machine offers whatever its owner type.
class FsmBase {
public:
    virtual ~FsmBase() = default;

    virtual const std::string& Name() const { return mName; }
    // "{owner type's short name}.{name}", kept until the name changes.
    virtual const std::string& FullName() const {
        if (!mCacheFullName) mCacheFullName = std::string(OwnerType().Name()) + "." + mName;
        return *mCacheFullName;
    }
    virtual const Type& OwnerType() const = 0;
    virtual int FsmStateCount() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsDestroyed() const = 0;
    virtual std::vector<IFsmState*> AllStates() const = 0;
    // Back to the reference pool, which clears the machine.
    virtual void Destroy() = 0;

protected:
    void SetName(std::string name) {
        mName = std::move(name);
        mCacheFullName.reset();
    }

    std::string mName;
    mutable std::optional<std::string> mCacheFullName;
};

}  // namespace Framework::Fsm
