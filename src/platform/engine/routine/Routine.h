#pragma once

#include "platform/engine/routine/WaitForEndOfFrame.h"

#include "framework/base/Completion.h"
#include "framework/base/Routine.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Engine {

struct NextFrameWait {};
struct EndOfFrameWait {};

// co_await NextFrame(): resume with the routines of the next frame, after
// its updates.
inline NextFrameWait NextFrame() { return {}; }
// co_await EndOfFrame(): resume at the end of this frame.
inline EndOfFrameWait EndOfFrame() { return {}; }

// A routine written as a C++20 coroutine; it follows the step protocol, so a
// component runs it like any other routine, and it resumes on the main
// thread at the frame point it waits for. Inside it may co_await:
// NextFrame(), EndOfFrame(), a step object (Framework::IRoutine&: a load
// handle, an operation; polled once a frame until done), another Routine
// (run as a nested routine, its first step at once) and a
// Framework::Completion (its result, or its error rethrown). An exception
// leaving the body ends the routine and is rethrown by MoveNext.
class Routine final : public Framework::IRoutine {
public:
    struct promise_type;

    Routine(Routine&& other) noexcept : mHandle(std::exchange(other.mHandle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (mHandle) mHandle.destroy();
            mHandle = std::exchange(other.mHandle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() override {
        if (mHandle) mHandle.destroy();
    }

    bool MoveNext() override;
    Framework::IRoutine* Current() const override;

private:
    using Handle = std::coroutine_handle<promise_type>;
    explicit Routine(Handle handle) : mHandle(handle) {}

    template <class T>
    struct CompletionStep final : Framework::IRoutine {
        explicit CompletionStep(Framework::Completion<T> c) : completion(std::move(c)) {}
        bool MoveNext() override { return !completion.IsDone(); }
        Framework::Completion<T> completion;
    };

    struct Suspend {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    template <class T>
    struct CompletionAwaiter : Suspend {
        CompletionStep<T>* step;
        T await_resume() const {
            if constexpr (std::is_void_v<T>) step->completion.Result();
            else return step->completion.Result();
        }
    };

    Handle mHandle;

public:
    struct promise_type {
        Framework::IRoutine* current = nullptr;
        std::unique_ptr<Framework::IRoutine> owned;  // what `current` points to, when the routine owns it
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        Suspend await_transform(NextFrameWait) noexcept {
            current = nullptr;
            return {};
        }
        Suspend await_transform(EndOfFrameWait) noexcept {
            current = &WaitForEndOfFrame::Shared();
            return {};
        }
        Suspend await_transform(Framework::IRoutine& step) noexcept {
            current = &step;
            return {};
        }
        Suspend await_transform(Routine&& nested) {
            owned = std::make_unique<Routine>(std::move(nested));
            current = owned.get();
            return {};
        }
        template <class T>
        CompletionAwaiter<T> await_transform(Framework::Completion<T> completion) {
            auto step = std::make_unique<CompletionStep<T>>(std::move(completion));
            CompletionAwaiter<T> awaiter{{}, step.get()};
            current = step.get();
            owned = std::move(step);
            return awaiter;
        }
    };
};

}  // namespace Engine
