/*
 * Checks how completions and the tasks built on them hand results and errors to callbacks,
 * awaiting coroutines and plain readers. Setting a result runs the continuations inside the
 * setter's call, in the order they were added, and the logs show this by the position of their
 * entries. Errors travel two ways: one stored in a completion is raised where it is awaited or
 * read, while one thrown by a continuation returns to whoever set the result.
 */
#include "framework/base/Completion.h"

#include "support/Throws.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Framework {
namespace {

using Testing::MessageOf;

// Runs up to the co_await as soon as it is called. `source` is taken by value, yet a result set
// later on the caller's object still resumes it, so copies share one state. The log is held by
// pointer and must outlive the coroutine.
Task<int> AddOne(Completion<int> source, std::vector<std::string>* log) {
    log->push_back("before await");
    int v = co_await source;
    log->push_back("resumed with " + std::to_string(v));
    co_return v + 1;
}

Task<> Chain(Completion<int> source, int* out, std::vector<std::string>* log) {
    *out = co_await AddOne(source, log);
}

TEST(CompletionTest, CoAwaitResumesWhereTheResultIsSet) {
    std::vector<std::string> log;
    Completion<int> source;
    int out = 0;
    Task<> task = Chain(source, &out, &log);
    EXPECT_FALSE(task.IsDone());
    EXPECT_EQ(log, (std::vector<std::string>{"before await"}));
    // Resumes AddOne and then Chain before returning, so "resumed with 41" comes before "after
    // set" and `out` is already 41 + 1 = 42.
    source.SetResult(41);
    log.push_back("after set");
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(out, 42);
    EXPECT_EQ(log, (std::vector<std::string>{"before await", "resumed with 41", "after set"}));
}

TEST(CompletionTest, AwaitingADoneCompletionDoesNotSuspend) {
    std::vector<std::string> log;
    Completion<int> done;
    done.SetResult(1);
    auto task = AddOne(done, &log);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.GetCompletion().Result(), 2);
}

TEST(CompletionTest, ErrorsReachAwaitersAndPollers) {
    Completion<int> source;
    std::vector<std::string> log;
    auto task = AddOne(source, &log);
    // The co_await in AddOne raises this error, so its second log entry is never written and the
    // error ends up in the task.
    source.SetException(std::make_exception_ptr(FrameworkException("load failed")));
    ASSERT_TRUE(task.IsDone());
    EXPECT_TRUE(task.GetCompletion().HasError());
    EXPECT_THROW(task.GetCompletion().Result(), FrameworkException);
    EXPECT_EQ(log.size(), 1u);
}

TEST(CompletionTest, CallbacksRunOnceAndAtOnceWhenDone) {
    Completion<> c;
    int calls = 0;
    c.OnCompleted([&](const Completion<>&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_THROW(c.Result(), InvalidOperationException);
    c.SetResult();
    EXPECT_EQ(calls, 1);
    // The completion is already done, so the callback runs inside this call.
    c.OnCompleted([&](const Completion<>& self) {
        EXPECT_TRUE(self.IsDone());
        ++calls;
    });
    EXPECT_EQ(calls, 2);
    // A second result is refused either way: the Try form reports false, the plain form raises.
    EXPECT_FALSE(c.TrySetResult());
    EXPECT_THROW(c.SetResult(), InvalidOperationException);
}

// Four continuations in order: one that throws, one that logs, an awaiting coroutine and another
// that throws. All must run before the setter sees an error, and of the two it gets the first.
TEST(CompletionTest, EveryContinuationRunsAndTheFirstErrorReachesTheSetter) {
    std::vector<std::string> log;
    Completion<int> source;
    source.OnCompleted([](const Completion<int>&) { throw std::runtime_error("first"); });
    source.OnCompleted([&](const Completion<int>&) { log.push_back("second"); });
    Task<int> awaiting = AddOne(source, &log);
    source.OnCompleted([](const Completion<int>&) { throw std::runtime_error("last"); });

    EXPECT_EQ(MessageOf<std::runtime_error>([&] { source.SetResult(1); }), "first");
    EXPECT_EQ(log, (std::vector<std::string>{"before await", "second", "resumed with 1"}));
    EXPECT_EQ(source.Result(), 1) << "the result stays set";
    ASSERT_TRUE(awaiting.IsDone());
    EXPECT_EQ(awaiting.GetCompletion().Result(), 2);
}

// A coroutine whose errors leave resume(), so they reach whoever resumed it.
class Propagating {
public:
    struct promise_type {
        Propagating get_return_object() { return Propagating(Handle::from_promise(*this)); }
        // The body starts at the call, while the final suspend keeps the finished frame alive so
        // that the destructor can destroy it.
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Rethrowing sends the error out of resume(). The coroutine then counts as suspended at
        // its final point, so destroying the handle stays valid.
        void unhandled_exception() { throw; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    // Empties the source handle, so the frame is destroyed once even when a vector moves its
    // elements.
    Propagating(Propagating&& other) noexcept : mHandle(std::exchange(other.mHandle, {})) {}
    Propagating& operator=(Propagating&&) = delete;
    ~Propagating() {
        if (mHandle) mHandle.destroy();
    }

private:
    explicit Propagating(Handle handle) : mHandle(handle) {}
    Handle mHandle;
};

// Keeps a reference to the task across the suspension, so the task must live until this has been
// resumed.
Propagating FailAfter(const Task<int>& task, std::vector<std::string>* log) {
    log->push_back("awaiter got " + std::to_string(co_await task));
    throw std::runtime_error("awaiter failed");
}

TEST(CompletionTest, WhatATasksAwaitersThrowReachesWhoeverResumedTheTask) {
    struct Case {
        const char* name;
        std::function<void(Task<int>&, std::vector<std::string>&, std::vector<Propagating>&)> await;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"a callback",
         [](Task<int>& task, std::vector<std::string>&, std::vector<Propagating>&) {
             task.GetCompletion().OnCompleted([](const Completion<int>&) { throw std::runtime_error("awaiter failed"); });
         },
         {"before await", "resumed with 1", "later callback"}},
        {"an awaiting coroutine",
         [](Task<int>& task, std::vector<std::string>& log, std::vector<Propagating>& awaiters) {
             awaiters.push_back(FailAfter(task, &log));
         },
         {"before await", "resumed with 1", "awaiter got 2", "later callback"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        std::vector<Propagating> awaiters;
        Completion<int> source;
        Task<int> task = AddOne(source, &log);
        c.await(task, log, awaiters);
        // Added after the failing awaiter, so its log entry shows that the failure did not stop
        // later continuations.
        task.GetCompletion().OnCompleted([&](const Completion<int>&) { log.push_back("later callback"); });

        // Setting the source resumes AddOne, which finishes the task and runs its awaiters; their
        // error comes back out of this call. The task still keeps its own result, 1 + 1 = 2.
        EXPECT_EQ(MessageOf<std::runtime_error>([&] { source.SetResult(1); }), "awaiter failed");
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(task.GetCompletion().Result(), 2);
    }
}

Completion<std::string> Done(std::string value) {
    Completion<std::string> done;
    done.SetResult(std::move(value));
    return done;
}

Task<> ReadAfterItsSourceWent(std::string* out) {
    // The completion returned by Done is a temporary that is gone after this statement, yet the
    // text is read on the next one. At 100 characters it is too long to sit inside the string
    // object, so its storage is a separate allocation.
    const std::string& text = co_await Done(std::string(100, 'a'));
    *out = text;
}

TEST(CompletionTest, AResultOutlivesItsCompletion) {
    const std::string& text = Done(std::string(100, 'r')).Result();
    EXPECT_EQ(text, std::string(100, 'r'));

    std::string awaited;
    // The awaited completion is already done, so the coroutine finishes inside this call and
    // `awaited` can be checked at once.
    ReadAfterItsSourceWent(&awaited);
    EXPECT_EQ(awaited, std::string(100, 'a'));
}

}  // namespace
}  // namespace Framework
