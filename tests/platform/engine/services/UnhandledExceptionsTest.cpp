/*
 * Checks that a reported exception reaches the subscribed handlers on the thread that reported it,
 * and that one handler's failure leaves the rest running. The fixture's handler logs text and
 * thread id into two parallel vectors; the tests report from a worker and join it before reading
 * them, so no lock is needed.
 */
#include "platform/engine/services/app/UnhandledExceptions.h"

#include "framework/base/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Engine {
namespace {

using ::testing::ElementsAre;

class UnhandledExceptionsThreads : public ::testing::Test {
protected:
    void SetUp() override {
        mSeen = UnhandledExceptions::ExceptionRaised().Subscribe([this](const std::exception& e) {
            seen.push_back(Framework::ExceptionTypeName(e) + ": " + e.what());
            threads.push_back(std::this_thread::get_id());
        });
    }

    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;

private:
    Framework::Subscription mSeen;
};

TEST_F(UnhandledExceptionsThreads, ReportRaisesOnTheReportingThreadForEveryKind) {
    std::thread::id worker;
    std::thread([&] {
        worker = std::this_thread::get_id();
        UnhandledExceptions::Report(std::make_exception_ptr(std::runtime_error("boom")));
        UnhandledExceptions::Report(std::make_exception_ptr(42));
        UnhandledExceptions::Report(nullptr);
    }).join();
    // Three reports give two entries: 42 is no std::exception and arrives wrapped as a
    // FrameworkException, while the null pointer raises nothing.
    EXPECT_THAT(seen, ElementsAre("std::runtime_error: boom", "Framework.FrameworkException: Unknown exception"));
    EXPECT_THAT(threads, ElementsAre(worker, worker));
}

TEST_F(UnhandledExceptionsThreads, AThrowingHandlerDoesNotStopTheOthers) {
    // Subscribed after the fixture's handler and before `last`, so the throw falls between two
    // handlers that must both run.
    const auto failing = UnhandledExceptions::ExceptionRaised().Subscribe(
        [](const std::exception&) { throw std::logic_error("handler broke"); });
    const auto last = UnhandledExceptions::ExceptionRaised().Subscribe(
        [this](const std::exception&) { seen.push_back("last"); });
    std::thread([] { UnhandledExceptions::Report(std::make_exception_ptr(std::runtime_error("boom"))); }).join();
    EXPECT_THAT(seen, ElementsAre("std::runtime_error: boom", "last"));
}

}  // namespace
}  // namespace Engine
