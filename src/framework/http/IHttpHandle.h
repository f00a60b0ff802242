#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Routine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Framework::Http {

// The pooled handle of one HTTP request, its caller's until Release. It is
// done once a result is set: the body as text or bytes, or an error. A
// callback, a routine polling it as a step object (pending while it is valid
// and not done) or co_await on Task() learns when.
class IHttpHandle : public IRoutine {
public:
    using CompletedHandler = Delegate<void(IHttpHandle*)>;
    using CompletedToken = MulticastDelegate<void(IHttpHandle*)>::Token;

    virtual bool IsDone() const = 0;
    // Empty on success and while pending.
    virtual const std::string& Error() const = 0;

    // On a handle that is done the callback runs at once and is not kept.
    virtual void AddCompleted(CompletedHandler handler) = 0;
    virtual void RemoveCompleted(CompletedHandler handler) = 0;
    // A callable the handle owns; remove it by its token (0 when it ran at
    // once).
    template <class F>
        requires(!std::is_convertible_v<F, CompletedHandler> && std::is_invocable_v<F&, IHttpHandle*>)
    CompletedToken AddCompleted(F&& callback) {
        return AddCompletedCallback(std::function<void(IHttpHandle*)>(std::forward<F>(callback)));
    }
    virtual void RemoveCompleted(CompletedToken token) = 0;

    // Completes when a result is set, or when the handle is released before
    // that; never with an error (Error tells).
    virtual Completion<> Task() const = 0;
    virtual const std::optional<std::string>& Text() const = 0;
    virtual const std::optional<std::vector<std::uint8_t>>& Bytes() const = 0;
    // Stopped when the handle is released, or after it failed; transports
    // that honour it drop the request then.
    virtual std::stop_token Token() = 0;
    // Returns the handle to the pool; later calls do nothing.
    virtual void Release() = 0;
    virtual const std::string& Url() const = 0;

protected:
    virtual CompletedToken AddCompletedCallback(std::function<void(IHttpHandle*)> callback) = 0;
};

}  // namespace Framework::Http
