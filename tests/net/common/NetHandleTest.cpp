/*
 * Follows a pooled network handle from Create through SetResult to Release and checks its ids,
 * completion callbacks, awaitable task and the state left after release. Each test creates its own
 * handles and gives them back, since the pool and the id counter outlast a single test. Where
 * callbacks matter, they are bound to a Recorder on the test's stack that notes which handle
 * called and with what response.
 */
#include "framework/log/Log.h"
#include "framework/reference/ReferencePool.h"
#include "net/common/NetHandle.h"

#include "support/RecordingLogHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Framework::Net {
namespace {

// Delegates are made from its address, so it has to stay alive until the handle has completed.
// OnCompleted accepts only a string response; the any_cast throws on another type.
struct Recorder {
    std::vector<std::string> seen;
    void OnCompleted(INetHandle* handle) {
        seen.push_back(std::to_string(handle->HandleId()) + " " + std::any_cast<std::string>(handle->Response()));
    }
    void OnCompletedThrows(INetHandle*) { throw std::runtime_error("callback failed"); }
};

TEST(NetHandleTest, IdsCountUpAcrossHandles) {
    NetHandle* a = NetHandle::Create();
    NetHandle* b = NetHandle::Create();
    NetHandle* c = NetHandle::Create();
    // At least 1 rather than exactly 1, because other tests in the same process may already have
    // taken ids.
    EXPECT_GE(a->HandleId(), 1);
    EXPECT_EQ(b->HandleId(), a->HandleId() + 1);
    EXPECT_EQ(c->HandleId(), b->HandleId() + 1);
    a->Release();
    b->Release();
    c->Release();
}

TEST(NetHandleTest, CompletionRunsCallbacksOnceAndLateCallbacksAtOnce) {
    Recorder recorder;
    NetHandle* handle = NetHandle::Create();
    handle->AddCompleted(MakeDelegate<&Recorder::OnCompleted>(&recorder));
    bool taskDone = false;
    handle->Task().GetCompletion().OnCompleted([&](const Completion<void>&) { taskDone = true; });
    // MoveNext returns true while the handle is pending and false once it is done, so a loop over
    // it ends at completion.
    EXPECT_TRUE(handle->MoveNext());
    EXPECT_FALSE(taskDone);

    handle->SetResult(std::string("answer"), std::nullopt);
    EXPECT_TRUE(handle->IsDone());
    EXPECT_FALSE(handle->MoveNext());
    EXPECT_EQ(std::any_cast<std::string>(handle->CurrentValue()), "answer");
    EXPECT_TRUE(taskDone);
    // Read before Release, which sets the id back to 0.
    const auto id = std::to_string(handle->HandleId());
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{id + " answer"}));

    handle->AddCompleted(MakeDelegate<&Recorder::OnCompleted>(&recorder));
    EXPECT_EQ(recorder.seen.size(), 2u) << "added after completion: called at once";
    handle->Release();
}

TEST(NetHandleTest, ARemovedCallbackIsNotCalled) {
    Recorder recorder;
    NetHandle* handle = NetHandle::Create();
    handle->AddCompleted(MakeDelegate<&Recorder::OnCompleted>(&recorder));
    // This is a second delegate built from the same method and object, so removal has to compare
    // delegates by value.
    handle->RemoveCompleted(MakeDelegate<&Recorder::OnCompleted>(&recorder));
    handle->SetResult(std::string("x"), std::string("failed"));
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(handle->Error(), "failed");
    handle->Release();
}

TEST(NetHandleTest, ACallbackThatThrowsIsLogged) {
    auto sink = std::make_shared<Testing::RecordingLogHelper>();
    Log::AddLogHelper(sink);
    Recorder recorder;
    NetHandle* handle = NetHandle::Create();
    handle->AddCompleted(MakeDelegate<&Recorder::OnCompletedThrows>(&recorder));
    // Added after the throwing callback, so its one record shows that the exception did not stop
    // the remaining callbacks.
    handle->AddCompleted(MakeDelegate<&Recorder::OnCompleted>(&recorder));
    EXPECT_NO_THROW(handle->SetResult(std::string("y"), std::nullopt));
    EXPECT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(sink->Exceptions(), (std::vector<std::string>{"callback failed"}));
    handle->Release();
    // The log is global; without this the sink would still be registered when later tests run.
    Log::Destroy();
}

TEST(NetHandleTest, AReleasedHandleIsCleared) {
    NetHandle* handle = NetHandle::Create();
    handle->SetResult(std::string("z"), std::string("e"));
    handle->Release();
    // The pointer is still readable because the handle went back to its pool. Nothing may be
    // created in between, or the object could be in use again.
    EXPECT_EQ(handle->PoolState(), ReferenceState::Free);
    EXPECT_EQ(handle->HandleId(), 0);
    EXPECT_FALSE(handle->IsDone());
    EXPECT_FALSE(handle->Response().has_value());
    EXPECT_FALSE(handle->Error().has_value());
}

}  // namespace
}  // namespace Framework::Net
