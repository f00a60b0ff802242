#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Routine.h"
#include "gameplay/behaviour_tree/IBehaviourTreeConfig.h"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace Framework::BehaviourTree {

// The pooled handle of one configuration request. It is done with the
// configuration or with an error; a callback, a polling routine or co_await
// on Task() learns when. The caller owns it and gives it back with Release.
class IBehaviourTreeConfigHandle {
public:
    using CompletedHandler = Delegate<void(IBehaviourTreeConfigHandle*)>;
    using CompletedToken = MulticastDelegate<void(IBehaviourTreeConfigHandle*)>::Token;

    virtual ~IBehaviourTreeConfigHandle() = default;

    virtual const std::string& PackageName() const = 0;
    virtual const std::string& AssetName() const = 0;
    // Empty when the load succeeded or has not ended.
    virtual const std::string& Error() const = 0;
    // True from creation until the handle is released.
    virtual bool IsValid() const = 0;
    virtual bool IsDone() const = 0;

    // On a handle that is done the callback runs at once and is not kept.
    virtual void AddCompleted(CompletedHandler handler) = 0;
    virtual void RemoveCompleted(CompletedHandler handler) = 0;
    // A callable the handle owns; remove it by its token (0 when it ran at
    // once).
    template <class F>
        requires(!std::is_convertible_v<F, CompletedHandler> && std::is_invocable_v<F&, IBehaviourTreeConfigHandle*>)
    CompletedToken AddCompleted(F&& callback) {
        return AddCompletedCallback(std::function<void(IBehaviourTreeConfigHandle*)>(std::forward<F>(callback)));
    }
    virtual void RemoveCompleted(CompletedToken token) = 0;

    // The configuration, or none. It belongs to the manager's cache.
    virtual IBehaviourTreeConfig* Data() const = 0;
    // Completes when the handle is done, or released before that; never
    // with an error (the handle's Error tells).
    virtual Completion<> Task() const = 0;
    virtual void Release() = 0;
    // The handle as a step object: pending while not done.
    virtual IRoutine* GetEnumerator() = 0;

protected:
    virtual CompletedToken AddCompletedCallback(std::function<void(IBehaviourTreeConfigHandle*)> callback) = 0;
};

}  // namespace Framework::BehaviourTree
