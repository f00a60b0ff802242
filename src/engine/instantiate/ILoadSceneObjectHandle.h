#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Reference.h"
#include "framework/base/Routine.h"
#include "framework/base/SharedObject.h"
#include "platform/engine/object/SceneObject.h"

#include <cstdint>
#include <functional>
#include <string>

namespace EngineFramework {

// One pooled load-and-instantiate request. Its owner gives it back with
// Release, or with Delete, which also destroys the copy or cancels the
// request. Main thread only.
class ILoadSceneObjectHandle : public Framework::IReference {
public:
    using CompletedHandler = Framework::Delegate<void(ILoadSceneObjectHandle*)>;
    using CompletedFunction = std::function<void(ILoadSceneObjectHandle*)>;
    using Token = std::uint64_t;

    // The copy; none until the request succeeded, and once it is destroyed.
    virtual Engine::SceneObject* SceneObject() const = 0;
    virtual const std::string& AssetName() const = 0;
    virtual const std::string& PackageName() const = 0;
    // Empty on success and while running.
    virtual const std::string& Error() const = 0;
    // Completes when the request does, or when it is cancelled; it carries
    // no value (read SceneObject and Error).
    virtual Framework::Completion<> Task() const = 0;
    // A handler added once the request is done runs at once.
    virtual void AddCompleted(CompletedHandler handler) = 0;
    virtual void RemoveCompleted(CompletedHandler handler) = 0;
    // A callable the handle owns; 0 when it ran at once or was empty.
    virtual Token AddCompleted(CompletedFunction function) = 0;
    virtual void RemoveCompleted(Token token) = 0;
    virtual const Framework::SharedObject& UserData() const = 0;
    // Stops the request without completing it: IsDone stays false and no
    // Completed handler runs, but Task finishes and routines stop waiting.
    virtual void Cancel() = 0;
    virtual Framework::IRoutine* GetEnumerator() = 0;
    virtual void Release() = 0;
    virtual void Delete() = 0;
    virtual bool IsDone() const = 0;
    // Live and not yet back in the reference pool.
    virtual bool IsReferenced() const = 0;
    // The request bypasses the queue and asynchronous instantiation.
    virtual bool SyncInstantiate() const = 0;

protected:
    ILoadSceneObjectHandle() = default;
};

}  // namespace EngineFramework
