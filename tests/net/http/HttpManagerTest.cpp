/*
 * Follows requests through the HTTP manager from Request to completion and release, with a
 * scripted helper instead of a network. The helper answers within the call or holds it, and the
 * test then completes or drops the held call by its index, which fixes the order of events. Two
 * pooled objects are involved: the handle is the caller's to release, while the description passes
 * to the manager and returns to the pool once its completion has run or been dropped. IsReleased
 * reads the pool state of either one, and Pending the manager's list.
 */
#include "net/http/HttpManager.h"

#include "framework/base/Completion.h"
#include "framework/http/HttpRequestParam.h"
#include "framework/reference/ReferencePool.h"
#include "net/http/HttpHandle.h"
#include "support/RecordingLogHelper.h"
#include "support/http/ScriptedHttpHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace NetTest {
namespace {

using Framework::ReferencePool;
using Framework::ReferenceState;
using Framework::Http::HttpHandle;
using Framework::Http::HttpManager;
using Framework::Http::HttpRequestParam;
using Framework::Http::IHttpHandle;
using Framework::Testing::ScriptedHttpHelper;
using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Strict pool checks, so a second release of a handle or a description
// fails the test, and a log that keeps what it is given.
class HttpManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The strict check is a setting of the whole process, so the value found here is kept and
        // put back in TearDown.
        mStrict = ReferencePool::EnableStrictCheck();
        ReferencePool::SetEnableStrictCheck(true);
        // Free handles of earlier tests would hide which one is reused.
        ReferencePool::RemoveAll<HttpHandle>();
        manager = std::make_unique<HttpManager>();
        manager->Init();
        manager->SetHttpHelper(helper);
    }
    void TearDown() override { ReferencePool::SetEnableStrictCheck(mStrict); }

    static HttpRequestParam* Param(std::string_view responseType = "text") {
        return HttpRequestParam::Create("GET", std::nullopt, "", responseType, 60);
    }
    // May be asked after a release, because a pooled record stays allocated and just changes its
    // state.
    static bool IsReleased(const Framework::IReference* record) { return record->PoolState() == ReferenceState::Free; }
    std::vector<IHttpHandle*> Pending() const { return manager->TotalRequests().Items(); }

    // Shared with the manager, so held calls stay available to a test that destroys the manager.
    std::shared_ptr<ScriptedHttpHelper> helper = std::make_shared<ScriptedHttpHelper>();
    std::unique_ptr<HttpManager> manager;
    Framework::Testing::ScopedRecordingLog log;

private:
    bool mStrict = false;
};

TEST_F(HttpManagerTest, TheResponseTypeSaysWhetherTheBodyIsTextOrBytes) {
    struct Case {
        const char* responseType;
        std::any result;
        std::string error;
        std::optional<std::string> text;
        std::optional<Bytes> bytes;
    };
    // The type name picks the body and the result must hold the matching C++ type: a string for
    // "json" and "text", bytes for the rest. Names are case-sensitive, so "JSON" is treated like
    // an unknown name and gives bytes. A result of the wrong type, such as bytes for "json", fills
    // neither body and sets no error. A non-empty error leaves both bodies empty even if the
    // result would fit.
    const std::vector<Case> cases = {
        {"json", std::string("{}"), "", "{}", std::nullopt},
        {"text", std::string(), "", "", std::nullopt},
        {"blob", Bytes{1, 2}, "", std::nullopt, Bytes{1, 2}},
        {"arraybuffer", Bytes{}, "", std::nullopt, Bytes{}},
        {"JSON", Bytes{3}, "", std::nullopt, Bytes{3}},
        {"anything", Bytes{4}, "", std::nullopt, Bytes{4}},
        {"json", Bytes{5}, "", std::nullopt, std::nullopt},
        {"formdata", std::string("x"), "", std::nullopt, std::nullopt},
        {"text", std::any(), "", std::nullopt, std::nullopt},
        {"text", std::string("body"), "boom", std::nullopt, std::nullopt},
        {"blob", Bytes{6}, "boom", std::nullopt, std::nullopt},
    };
    // At once, the helper completes before Request has returned the handle. Later, the handle is
    // first seen pending. Both ways must end in the same state.
    for (const bool atOnce : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(atOnce ? "at once, " : "later, ") + c.responseType + ", error '" + c.error + "'");
            if (atOnce) helper->AnswerAtOnce({c.result, c.error});
            else helper->Hold();
            HttpRequestParam* param = Param(c.responseType);
            IHttpHandle* handle = manager->Request("http://host/a", param);
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(handle->Url(), "http://host/a");
            if (!atOnce) {
                EXPECT_FALSE(handle->IsDone());
                EXPECT_THAT(Pending(), ElementsAre(handle));
                // Held calls pile up over the cases, so the newest one is the last.
                helper->Complete(helper->Calls().size() - 1, c.result, c.error);
            }
            EXPECT_TRUE(handle->IsDone());
            EXPECT_EQ(handle->Error(), c.error);
            EXPECT_EQ(handle->Text(), c.text);
            EXPECT_EQ(handle->Bytes(), c.bytes);
            EXPECT_THAT(Pending(), IsEmpty());
            // The description is back in its pool while the handle, with its result, is still the
            // caller's.
            EXPECT_TRUE(IsReleased(param));
            handle->Release();
        }
    }
}

TEST_F(HttpManagerTest, CompletedCallbacksRunOnceWithTheHandle) {
    helper->Hold();
    IHttpHandle* handle = manager->Request("u", Param());
    std::vector<std::string> calls;
    handle->AddCompleted([&](IHttpHandle* h) { calls.push_back(h == handle ? "first" : "other handle"); });
    const auto removed = handle->AddCompleted([&](IHttpHandle*) { calls.push_back("removed"); });
    handle->AddCompleted([&](IHttpHandle*) { calls.push_back("second"); });
    handle->RemoveCompleted(removed);

    helper->Complete(0, std::string("done"));
    EXPECT_THAT(calls, ElementsAre("first", "second"));

    // On a request that is already done the callback still runs, but there is nothing left to
    // remove, hence the token 0.
    const auto token = handle->AddCompleted([&](IHttpHandle* h) { calls.push_back(h == handle ? "late" : "other"); });
    EXPECT_EQ(token, 0u);
    // The transport calls again: the request already completed.
    helper->Complete(0, std::string("again"));
    // The second completion neither runs the callbacks again nor replaces the text.
    EXPECT_THAT(calls, ElementsAre("first", "second", "late"));
    EXPECT_EQ(handle->Text(), "done");
    handle->Release();
}

TEST_F(HttpManagerTest, AReleasedHandleNeverReceivesItsLateResultEvenWhenReused) {
    helper->Hold();
    HttpRequestParam* first = Param();
    IHttpHandle* released = manager->Request("first", first);
    released->Release();
    EXPECT_THAT(Pending(), IsEmpty());
    // The helper still holds the callback of this request, which keeps the description in use
    // although the handle is gone.
    EXPECT_FALSE(IsReleased(first));

    HttpRequestParam* second = Param();
    IHttpHandle* reused = manager->Request("second", second);
    // The rest of the test needs both requests to share one address, since the danger is a late
    // result that finds the old handle by its pointer.
    ASSERT_EQ(reused, released) << "the pool hands the released handle out again";
    bool notified = false;
    reused->AddCompleted([&](IHttpHandle*) { notified = true; });

    // Call 0 belongs to the first request. It may free that request's description but must leave
    // the handle alone, which now stands for the second.
    helper->Complete(0, std::string("late"));
    EXPECT_TRUE(IsReleased(first));
    EXPECT_FALSE(reused->IsDone());
    EXPECT_FALSE(notified);
    EXPECT_EQ(reused->Url(), "second");
    EXPECT_THAT(Pending(), ElementsAre(reused));

    helper->Complete(1, std::string("own"));
    EXPECT_EQ(reused->Text(), "own");
    EXPECT_TRUE(notified);
    EXPECT_TRUE(IsReleased(second));
    reused->Release();
}

TEST_F(HttpManagerTest, ReleaseTwiceAndRemoveRequestReleaseOnce) {
    struct Case {
        const char* name;
        bool completeFirst;
        bool throughRemoveRequest;
    };
    // The four cases cross the state of the request, pending or done, with the two ways of
    // releasing its handle.
    for (const Case& c : {Case{"pending, Release", false, false}, Case{"done, Release", true, false},
                          Case{"pending, RemoveRequest", false, true}, Case{"done, RemoveRequest", true, true}}) {
        SCOPED_TRACE(c.name);
        helper->Hold();
        IHttpHandle* handle = manager->Request("u", Param());
        if (c.completeFirst) helper->Complete(helper->Calls().size() - 1, std::string("x"));
        const auto release = [&] {
            if (c.throughRemoveRequest) manager->RemoveRequest(handle);
            else handle->Release();
        };
        release();
        // The pool state is reached through the concrete class, as the interface does not offer
        // it.
        EXPECT_TRUE(IsReleased(dynamic_cast<HttpHandle*>(handle)));
        EXPECT_THAT(Pending(), IsEmpty());
        // Strict checking would raise if this reached the pool again.
        EXPECT_NO_THROW(release());
        // Completes the call still held for a pending case, so that its description returns to the
        // pool before the next case.
        if (!c.completeFirst) helper->Complete(helper->Calls().size() - 1, std::string("late"));
    }
}

TEST_F(HttpManagerTest, RemoveAllRequestsReleasesEveryPendingHandle) {
    helper->Hold();
    IHttpHandle* done = manager->Request("done", Param());
    helper->Complete(0, std::string("x"));
    std::vector<IHttpHandle*> pending;
    std::vector<HttpRequestParam*> params;
    for (int i = 0; i < 3; ++i) {
        params.push_back(Param());
        pending.push_back(manager->Request("pending", params.back()));
    }
    // A reference to the manager's own list, so the check after RemoveAllRequests sees it emptied.
    const auto& list = manager->TotalRequests();
    EXPECT_EQ(list.Items(), pending);

    manager->RemoveAllRequests();
    EXPECT_THAT(list.Items(), IsEmpty());
    for (IHttpHandle* handle : pending) EXPECT_TRUE(IsReleased(dynamic_cast<HttpHandle*>(handle)));
    // A finished request has already left the list, so RemoveAllRequests passes it by and its
    // caller still has to release it.
    EXPECT_FALSE(IsReleased(dynamic_cast<HttpHandle*>(done)));
    EXPECT_TRUE(done->IsDone());

    // Call 0 was the finished request, so the three removed ones are calls 1 to 3. Their late
    // results free the descriptions and leave the handles not done.
    for (std::size_t i = 1; i <= 3; ++i) helper->Complete(i, std::string("late"));
    for (HttpRequestParam* param : params) EXPECT_TRUE(IsReleased(param));
    for (IHttpHandle* handle : pending) EXPECT_FALSE(handle->IsDone());
    done->Release();
}

// The string is written through a reference and must outlive the coroutine. A released handle is
// no longer done, which is how the two endings are told apart.
Framework::Task<> AwaitAndRead(IHttpHandle* handle, std::string& seen) {
    co_await handle->Task();
    seen = handle->IsDone() ? "done: " + handle->Error() : "released";
}

TEST_F(HttpManagerTest, AwaitingTheTaskEndsNormallyWhenTheRequestFailsOrTheHandleGoes) {
    helper->Hold();
    IHttpHandle* failing = manager->Request("fails", Param());
    IHttpHandle* dropped = manager->Request("dropped", Param());
    std::string failed;
    std::string released;
    const auto awaitFailing = AwaitAndRead(failing, failed);
    const auto awaitDropped = AwaitAndRead(dropped, released);
    EXPECT_FALSE(awaitFailing.IsDone());

    helper->Complete(0, std::any(), "boom");
    EXPECT_TRUE(awaitFailing.IsDone());
    // A failed request does not throw at the co_await. Whoever awaits the task has to read Error
    // on the handle.
    EXPECT_FALSE(awaitFailing.GetCompletion().HasError());
    EXPECT_EQ(failed, "done: boom");

    // Release itself resumes the waiting coroutine, which runs to its end before the next line.
    dropped->Release();
    EXPECT_TRUE(awaitDropped.IsDone());
    EXPECT_EQ(released, "released");
    failing->Release();
    helper->Complete(1, std::string("late"));
}

TEST_F(HttpManagerTest, AsAStepObjectItIsPendingUntilDoneOrReleased) {
    helper->Hold();
    IHttpHandle* completed = manager->Request("a", Param());
    IHttpHandle* released = manager->Request("b", Param());
    // True means still waiting. Completion and release both turn it to false, so code stepping the
    // handle can't be left waiting on a released one.
    EXPECT_TRUE(completed->MoveNext());
    EXPECT_TRUE(released->MoveNext());
    helper->Complete(0, std::string("x"));
    released->Release();
    EXPECT_FALSE(completed->MoveNext());
    EXPECT_FALSE(released->MoveNext());
    EXPECT_EQ(completed->Current(), nullptr);
    completed->Release();
    helper->Complete(1, std::string("late"));
}

// Throws from within Request without calling the completion or keeping it.
class ThrowingHelper final : public Framework::Http::IHttpHelper {
public:
    void Request(std::string_view, IHttpHandle*, HttpRequestParam*, Framework::Http::HttpCompleteCallback) override {
        throw Framework::InvalidOperationException("transport down");
    }
};

TEST_F(HttpManagerTest, RefusedRequestsLeaveNothingPending) {
    // One description serves all the refusals, which shows who owns it after each. With no helper
    // it stays with its creator; once a helper has been called with it, the manager gives it back
    // even though the call threw.
    HttpRequestParam* param = Param();
    manager->SetHttpHelper(nullptr);
    Framework::Testing::ExpectFrameworkError([&] { manager->Request("u", param); }, "HttpHelper is invalid.");
    EXPECT_FALSE(IsReleased(param)) << "still its creator's";

    manager->SetHttpHelper(helper);
    // A null description gives a null handle without an exception, and the helper is never called.
    EXPECT_EQ(manager->Request("u", nullptr), nullptr);
    EXPECT_THAT(helper->Calls(), IsEmpty());

    manager->SetHttpHelper(std::make_shared<ThrowingHelper>());
    // The helper's own exception reaches the caller unchanged, after the manager has cleaned up.
    EXPECT_EQ(Framework::Testing::MessageOf<Framework::InvalidOperationException>([&] { manager->Request("u", param); }),
              "transport down");
    EXPECT_TRUE(IsReleased(param));
    EXPECT_THAT(Pending(), IsEmpty());
}

// Fails after the wait is over, so that its exception can be told from that of a subscriber.
Framework::Task<> AwaitAndThrow(IHttpHandle* handle) {
    co_await handle->Task();
    throw Framework::FrameworkException("awaiter failed");
}

TEST_F(HttpManagerTest, WhatASubscriberThrowsIsLoggedAndTheRestStillRun) {
    helper->Hold();
    HttpRequestParam* param = Param();
    IHttpHandle* handle = manager->Request("u", param);
    const auto awaiter = AwaitAndThrow(handle);
    std::vector<std::string> calls;
    handle->AddCompleted([&](IHttpHandle*) {
        calls.push_back("first");
        throw Framework::FrameworkException("subscriber failed");
    });
    handle->AddCompleted([&](IHttpHandle*) { calls.push_back("second"); });

    // Nothing may escape into the transport that reports the completion. Each subscriber's
    // exception is caught separately, so the second one still runs.
    EXPECT_NO_THROW(helper->Complete(0, std::string("x")));
    EXPECT_THAT(calls, ElementsAre("first", "second"));
    // The list holds a single entry: "awaiter failed" stays in the coroutine's task and is not
    // logged.
    EXPECT_THAT(log.Sink().Exceptions(), ElementsAre("subscriber failed"));
    // The awaiter's failure is its own task's outcome.
    EXPECT_TRUE(awaiter.GetCompletion().HasError());
    EXPECT_TRUE(IsReleased(param));
    handle->Release();
}

TEST_F(HttpManagerTest, AFailureStopsTheTokenAfterTheSubscribersRan) {
    helper->Hold();
    struct Case {
        const char* name;
        std::string error;
        bool release;
        bool stopped;
    };
    // The third case completes with no error, so its stopped token can come just from the release.
    for (const Case& c : {Case{"failure", "boom", false, true}, Case{"success", "", false, false},
                          Case{"released while pending", "", true, true}}) {
        SCOPED_TRACE(c.name);
        IHttpHandle* handle = manager->Request("u", Param());
        // A copy taken while the request is pending, so it can still be asked after the handle has
        // gone back to the pool.
        const std::stop_token token = handle->Token();
        std::optional<bool> stoppedInSubscriber;
        handle->AddCompleted([&](IHttpHandle*) { stoppedInSubscriber = token.stop_requested(); });
        if (c.release) handle->Release();
        helper->Complete(helper->Calls().size() - 1, std::string("x"), c.error);
        EXPECT_EQ(token.stop_requested(), c.stopped);
        if (!c.release) {
            // Even on a failure, subscribers see the token not yet stopped; the stop follows once
            // they have run.
            EXPECT_EQ(stoppedInSubscriber, false);
            handle->Release();
        }
    }
}

TEST_F(HttpManagerTest, ACompletionAfterTheManagerIsGoneTouchesNothing) {
    helper->Hold();
    HttpRequestParam* param = Param();
    IHttpHandle* handle = manager->Request("u", param);
    bool notified = false;
    handle->AddCompleted([&](IHttpHandle*) { notified = true; });
    // The completion held by the helper now outlives the manager. It must notice this and still
    // give the description back.
    manager.reset();

    helper->Complete(0, std::string("late"));
    // With the manager gone no result is delivered, so the handle stays not done and its
    // subscribers are not told.
    EXPECT_FALSE(handle->IsDone());
    EXPECT_FALSE(notified);
    EXPECT_TRUE(IsReleased(param));
    EXPECT_NO_THROW(handle->Release());
}

TEST_F(HttpManagerTest, ACompletionDroppedUnrunStillReleasesTheDescription) {
    helper->Hold();
    HttpRequestParam* param = Param();
    IHttpHandle* handle = manager->Request("u", param);
    // Destroys the held callback without calling it, which is enough to free the description. The
    // handle hears nothing of it and stays pending until its caller releases it.
    helper->Drop(0);
    EXPECT_TRUE(IsReleased(param));
    EXPECT_FALSE(handle->IsDone());
    handle->Release();
}

TEST(HttpRequestParamTest, CreateFillsEitherBodyAndReleaseClearsAll) {
    // The names are given out of alphabetical order, so reading them back as b, a shows that the
    // map keeps the order of insertion.
    HttpRequestParam::HeaderMap headers{{"b", "2"}, {"a", "1"}};
    HttpRequestParam* text = HttpRequestParam::Create("post", headers, "{}", "json", 2.5f);
    HttpRequestParam* bytes = HttpRequestParam::Create("GET", std::nullopt, Bytes{1, 2}, "blob", 1.0f);
    // The method is stored as written; changing its case is left to the transport.
    EXPECT_EQ(text->Method(), "post");
    EXPECT_EQ(text->Text(), "{}");
    EXPECT_EQ(text->Bytes(), std::nullopt);
    EXPECT_FALSE(text->IsBinary());
    EXPECT_EQ(text->ResponseType(), "json");
    EXPECT_EQ(text->Timeout(), 2.5f);
    ASSERT_TRUE(text->Headers());
    std::vector<std::string> order;
    for (const auto& [name, value] : *text->Headers()) order.push_back(name + "=" + value);
    EXPECT_THAT(order, ElementsAre("b=2", "a=1"));
    EXPECT_EQ(bytes->Text(), std::nullopt);
    EXPECT_EQ(bytes->Bytes(), (Bytes{1, 2}));
    EXPECT_TRUE(bytes->IsBinary());
    EXPECT_FALSE(bytes->Headers());

    text->Release();
    // Reads the released object on purpose: its fields are cleared on release, so the next user of
    // the pooled object finds no header, body or timeout of this one.
    EXPECT_EQ(text->Method(), "");
    EXPECT_FALSE(text->Headers());
    EXPECT_FALSE(text->Text());
    EXPECT_EQ(text->Timeout(), 0.0f);
    EXPECT_EQ(text->ResponseType(), "");
    bytes->Release();
    EXPECT_FALSE(bytes->Bytes());
    EXPECT_FALSE(bytes->IsBinary());
}

}  // namespace
}  // namespace NetTest
