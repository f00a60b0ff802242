/*
 * Tracks one package initialisation: callers poll IsDone and Progress, subscribe a handler, await
 * Task or step the enumerator, and read Error for a failure.
 */
#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Routine.h"

#include <string>

namespace Framework::Asset {

class IInitPackageOperation {
public:
    using CompletedHandler = Delegate<void(IInitPackageOperation*)>;

    virtual ~IInitPackageOperation() = default;

    // Returned by value, so the string stays usable after the operation is gone.
    virtual std::string PackageVersion() const = 0;
    virtual std::string PackageName() const = 0;
    virtual std::string Error() const = 0;
    virtual float Progress() const = 0;
    virtual bool IsDone() const = 0;
    virtual void AddCompleted(CompletedHandler handler) = 0;
    virtual void RemoveCompleted(CompletedHandler handler) = 0;
    virtual Completion<> Task() const = 0;
    virtual IRoutine* GetEnumerator() = 0;
};

}  // namespace Framework::Asset
