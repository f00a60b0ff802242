#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Routine.h"
#include "framework/base/SharedObject.h"

#include <string>

namespace Framework::Scene {

// One scene request. Done once its load ended, with or without an error.
class ISceneHandle {
public:
    using CompletedHandler = Delegate<void(ISceneHandle*)>;

    virtual ~ISceneHandle() = default;

    virtual const std::string& PackageName() const = 0;
    virtual const std::string& Name() const = 0;
    virtual const std::string& Error() const = 0;
    virtual float Progress() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsMainScene() const = 0;
    virtual bool SuppendedLoad() const = 0;
    // A suspended load waits at 0.9 until it is let go.
    virtual bool CanUnSuppended() const = 0;
    // Completes once, when the load ends.
    virtual Completion<> Task() const = 0;
    // Runs at once when the load is already done.
    virtual void AddCompleted(CompletedHandler handler) = 0;
    virtual void RemoveCompleted(CompletedHandler handler) = 0;
    virtual const SharedObject& UserData() const = 0;
    // Pending while the load is.
    virtual IRoutine* GetEnumerator() = 0;
    virtual bool UnSuspend() = 0;
    // Queues the scene for unloading.
    virtual void Release() = 0;
    virtual Asset::AssetHandle* AssetHandle() const = 0;
    virtual void ActivateScene() = 0;
};

}  // namespace Framework::Scene
