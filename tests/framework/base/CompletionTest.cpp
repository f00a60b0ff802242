#include "framework/base/Completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Framework {
namespace {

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
    c.OnCompleted([&](const Completion<>& self) {
        EXPECT_TRUE(self.IsDone());
        ++calls;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(c.TrySetResult());
    EXPECT_THROW(c.SetResult(), InvalidOperationException);
}

}  // namespace
}  // namespace Framework
