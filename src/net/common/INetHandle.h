#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Reference.h"
#include "framework/base/Routine.h"

#include <any>
#include <cstdint>
#include <optional>
#include <string>

namespace Framework::Net {

class INetHandle;
using NetHandleCallback = Delegate<void(INetHandle* handle)>;

// A pooled request handle that completes with the answer to one request. A
// routine may wait on it: it is pending until done, and its current value
// is the response.
class INetHandle : public IReference, public IRoutine {
public:
    virtual std::int64_t HandleId() const = 0;
    virtual const std::any& Response() const = 0;
    virtual bool IsDone() const = 0;
    virtual const std::optional<std::string>& Error() const = 0;
    virtual void AddCompleted(NetHandleCallback callback) = 0;
    virtual void RemoveCompleted(NetHandleCallback callback) = 0;
    // Completes when the handle is done.
    virtual Framework::Task<void> Task() = 0;
    virtual void Release() = 0;
};

}  // namespace Framework::Net
