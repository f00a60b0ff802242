/*
 * Gives access to one file loaded as it is, as bytes, text or a path, with completion offered by
 * polling, handler, Task or enumerator.
 */
#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Routine.h"
#include "framework/base/SharedObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Framework::Asset {

class IRawFileHandle {
public:
    using CompletedHandler = Delegate<void(IRawFileHandle*)>;

    virtual ~IRawFileHandle() = default;

    // A reference, not a copy: take a copy if the name must outlive the handle.
    virtual const std::string& PackageName() const = 0;
    virtual const std::string& AssetName() const = 0;
    virtual const std::string& Error() const = 0;
    virtual float Progress() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsValid() const = 0;
    virtual Completion<> Task() const = 0;
    // Each call returns a vector of the caller's own, so keep the result rather than calling this
    // in a loop.
    virtual std::vector<std::uint8_t> Bytes() const = 0;
    virtual std::string Text() const = 0;
    virtual std::string FilePath() const = 0;
    virtual const SharedObject& UserData() const = 0;
    virtual void AddCompleted(CompletedHandler handler) = 0;
    virtual void RemoveCompleted(CompletedHandler handler) = 0;
    virtual void Release() = 0;
    virtual IRoutine* GetEnumerator() = 0;
};

}  // namespace Framework::Asset
