#pragma once

#include "framework/base/Exceptions.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Framework {

template <class T>
class Task;

namespace detail {

// A coroutine's final suspension may not throw, so what its completion's
// continuations throw there goes to whoever resumed the coroutine.
class ResumeScope {
public:
    // Resumes `handle`; rethrows what reached its final suspension.
    static void Resume(std::coroutine_handle<> handle) {
        ResumeScope scope;
        handle.resume();
        if (scope.mError) std::rethrow_exception(scope.mError);
    }

    static void PassOn(std::exception_ptr error) noexcept {
        // A task that ends before its first suspension has no awaiters yet,
        // so whatever throws here ran under a resumer.
        if (tCurrent == nullptr) std::terminate();
        if (!tCurrent->mError) tCurrent->mError = std::move(error);
    }

    ResumeScope(const ResumeScope&) = delete;
    ResumeScope& operator=(const ResumeScope&) = delete;

private:
    ResumeScope() : mOuter(std::exchange(tCurrent, this)) {}
    ~ResumeScope() { tCurrent = mOuter; }

    ResumeScope* mOuter;
    std::exception_ptr mError;
    static inline thread_local ResumeScope* tCurrent = nullptr;
};

}  // namespace detail

// The result of an asynchronous operation, set once. Observed by callbacks
// (run where the result is set, or at once when it already is), by polling
// (IsDone) or with co_await (the coroutine resumes where the result is set).
// Every continuation runs even when one throws; the first exception reaches
// whoever set the result, after all have run. Copies share one state. Safe
// to use from several threads.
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

    // A copy of the result; rethrows the error. Raises
    // InvalidOperationException when not done yet.
    T Result() const {
        std::lock_guard lock(mState->mutex);
        if (!mState->done) throw InvalidOperationException("The operation has not completed.");
        if (mState->error) std::rethrow_exception(mState->error);
        if constexpr (!std::is_void_v<T>) return *mState->value;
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
                // The state holds its continuations, so they hold it weakly: a
                // completion dropped unfinished frees them.
                mState->continuations.push_back([state = std::weak_ptr<State>(mState), cb = std::move(callback)] {
                    if (auto alive = state.lock()) cb(Completion(std::move(alive)));
                });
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
            completion.mState->continuations.push_back([handle] { detail::ResumeScope::Resume(handle); });
            return true;
        }
        T await_resume() const { return completion.Result(); }
    };
    Awaiter operator co_await() const { return Awaiter{*this}; }

    friend bool operator==(const Completion& a, const Completion& b) { return a.mState == b.mState; }

private:
    template <class>
    friend class Task;

    struct State;
    explicit Completion(std::shared_ptr<State> state) : mState(std::move(state)) {}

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
        std::exception_ptr first;
        for (auto& continuation : continuations) {
            try {
                continuation();
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        }
        if (first) std::rethrow_exception(first);
        return true;
    }

    [[noreturn]] static void ThrowAlreadySet() {
        throw InvalidOperationException("The result has already been set.");
    }

    std::shared_ptr<State> mState;
};

// An eagerly started coroutine whose outcome is a Completion: a function that
// returns Task<T> may co_await a Completion or another Task, and callers may
// co_await it in turn. Its awaiters continue once its frame is suspended for
// good, so they never run inside it.
template <class T = void>
class Task {
public:
    struct promise_type;

    const Completion<T>& GetCompletion() const noexcept { return mCompletion; }
    bool IsDone() const { return mCompletion.IsDone(); }
    auto operator co_await() const { return mCompletion.operator co_await(); }

private:
    using Stored = typename Completion<T>::Stored;

    explicit Task(Completion<T> completion) : mCompletion(std::move(completion)) {}
    Completion<T> mCompletion;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> handle) const noexcept {
            try {
                handle.promise().Settle();
            } catch (...) {
                detail::ResumeScope::PassOn(std::current_exception());
            }
            handle.destroy();
        }
        void await_resume() const noexcept {}
    };

    struct PromiseBase {
        Completion<T> completion;
        std::optional<Stored> value;
        std::exception_ptr error;

        Task get_return_object() { return Task(completion); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void unhandled_exception() noexcept { error = std::current_exception(); }

        // Only completions resume a task, so what its awaiters throw has a
        // resumer to go to.
        template <class U>
        auto await_transform(const Completion<U>& awaited) const {
            return awaited.operator co_await();
        }
        template <class U>
        auto await_transform(const Task<U>& awaited) const {
            return awaited.operator co_await();
        }

        void Settle() {
            completion.Finish([this](typename Completion<T>::State& s) {
                if (!error) {
                    try {
                        s.value = std::move(value);
                        return;
                    } catch (...) {
                        error = std::current_exception();
                    }
                }
                s.error = error;
            });
        }
    };

public:
    struct promise_type : PromiseBase {
        template <class U>
        void return_value(U&& result) {
            this->value.emplace(std::forward<U>(result));
        }
    };
};

template <>
struct Task<void>::promise_type : Task<void>::PromiseBase {
    void return_void() { this->value.emplace(); }
};

}  // namespace Framework
