#pragma once

#include "framework/base/Exceptions.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>
#include <utility>
#include <vector>

namespace Framework {

// The result of an asynchronous operation, set once. Observed by callbacks
// (run where the result is set, or at once when it already is), by polling
// (IsDone) or with co_await (the coroutine resumes where the result is set).
// Copies share one state. Safe to use from several threads.
template <class T = void>
class Completion {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    Completion() : mState(std::make_shared<State>()) {}

    bool IsDone() const {
        std::lock_guard lock(mState->mutex);
        return mState->done;
    }
    bool HasError() const {
        std::lock_guard lock(mState->mutex);
        return mState->error != nullptr;
    }
    std::exception_ptr Error() const {
        std::lock_guard lock(mState->mutex);
        return mState->error;
    }

    // The result; rethrows the error. Raises InvalidOperationException when
    // not done yet.
    decltype(auto) Result() const {
        std::lock_guard lock(mState->mutex);
        if (!mState->done) throw InvalidOperationException("The operation has not completed.");
        if (mState->error) std::rethrow_exception(mState->error);
        if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*mState->value);
    }

    template <class U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value) {
        return Finish([&](State& s) { s.value.emplace(std::move(value)); });
    }
    template <class U = T>
        requires std::is_void_v<U>
    bool TrySetResult() {
        return Finish([](State& s) { s.value.emplace(); });
    }
    bool TrySetException(std::exception_ptr error) {
        return Finish([&](State& s) { s.error = std::move(error); });
    }

    template <class... A>
    void SetResult(A&&... value) {
        if (!TrySetResult(std::forward<A>(value)...)) ThrowAlreadySet();
    }
    void SetException(std::exception_ptr error) {
        if (!TrySetException(std::move(error))) ThrowAlreadySet();
    }

    // Runs `callback` once the completion is done: at once when it is.
    void OnCompleted(std::function<void(const Completion&)> callback) const {
        {
            std::lock_guard lock(mState->mutex);
            if (!mState->done) {
                mState->continuations.push_back([self = *this, cb = std::move(callback)] { cb(self); });
                return;
            }
        }
        callback(*this);
    }

    struct Awaiter {
        Completion completion;
        bool await_ready() const { return completion.IsDone(); }
        bool await_suspend(std::coroutine_handle<> handle) const {
            std::lock_guard lock(completion.mState->mutex);
            if (completion.mState->done) return false;
            completion.mState->continuations.push_back([handle] { handle.resume(); });
            return true;
        }
        decltype(auto) await_resume() const { return completion.Result(); }
    };
    Awaiter operator co_await() const { return Awaiter{*this}; }

    friend bool operator==(const Completion& a, const Completion& b) { return a.mState == b.mState; }

private:
    struct State {
        std::mutex mutex;
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::function<void()>> continuations;
    };

    template <class F>
    bool Finish(F&& set) {
        std::vector<std::function<void()>> continuations;
        {
            std::lock_guard lock(mState->mutex);
            if (mState->done) return false;
            set(*mState);
            mState->done = true;
            continuations.swap(mState->continuations);
        }
        for (auto& continuation : continuations) continuation();
        return true;
    }

    [[noreturn]] static void ThrowAlreadySet() {
        throw InvalidOperationException("The result has already been set.");
    }

    std::shared_ptr<State> mState;
};

// An eagerly started coroutine whose outcome is a Completion: a function that
// returns Task<T> may co_await, and callers may co_await it in turn.
template <class T = void>
class Task {
public:
    struct promise_type;

    const Completion<T>& GetCompletion() const noexcept { return mCompletion; }
    bool IsDone() const { return mCompletion.IsDone(); }
    auto operator co_await() const { return mCompletion.operator co_await(); }

private:
    explicit Task(Completion<T> completion) : mCompletion(std::move(completion)) {}
    Completion<T> mCompletion;

    struct PromiseBase {
        Completion<T> completion;
        Task get_return_object() { return Task(completion); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void unhandled_exception() { completion.TrySetException(std::current_exception()); }
    };

public:
    struct promise_type : PromiseBase {
        template <class U>
        void return_value(U&& value) {
            this->completion.TrySetResult(T(std::forward<U>(value)));
        }
    };
};

template <>
struct Task<void>::promise_type : Task<void>::PromiseBase {
    void return_void() { this->completion.TrySetResult(); }
};

}  // namespace Framework
