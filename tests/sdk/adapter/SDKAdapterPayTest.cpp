/*
 * Follows a purchase from Pay to its finished handle: Pay sends one Java call and returns a
 * handle, a PayResult message gives it a code and a message, and its subscribers are then told
 * once. Unusable replies get codes of their own, a newer Pay finishes the one still pending, and a
 * routine can wait on the handle. SDKAdapterPayTest goes through the adapter with a started SDK,
 * while PayHandleTest works on a bare handle. The last tests cover the product list and what
 * payment replies leave in the logs.
 */
#include "sdk/adapter/SDKAdapter.h"

#include "sdk/adapter/SdkAdapterFixture.h"

#include "framework/base/Delegate.h"
#include "platform/engine/Time.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/routine/Routine.h"
#include "platform/java/JavaException.h"
#include "sdk/adapter/PayHandle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Framework::Extensions {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using SdkAdapterTesting::SDKAdapterTest;
using Json = nlohmann::ordered_json;
using PayMessage = std::optional<std::string>;

// What a handle holds or a subscriber was told. The message is optional because a success without
// a result has none, which must stay distinct from an empty text.
struct Outcome {
    int32_t code;
    PayMessage message;
    bool operator==(const Outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << "(" << o.code << ", " << o.message.value_or("<none>") << ")";
    }
};

// A Completed subscriber that keeps what it was told.
struct Recorder {
    std::vector<Outcome> seen;
    void On(int32_t code, const PayMessage& message) { seen.push_back({code, message}); }
    // The delegate holds this recorder's address, so the recorder must stay in place and outlive
    // the handle's use of it. Delegates made by two calls on one recorder match each other, which
    // lets RemoveCompleted find the one added before.
    SDKAdapter::IPayHandle::CompletedHandler Handler() { return MakeDelegate<&Recorder::On>(this); }
};

class SDKAdapterPayTest : public SDKAdapterTest {
protected:
    void SetUp() override {
        SDKAdapterTest::SetUp();
        StartSdk();
    }

    // The callback keeps the bare pointer, so the list must live until the purchase is completed;
    // null means that the outcome is ignored. Take drops the pay call, so later checks do not see
    // it.
    std::shared_ptr<SDKAdapter::IPayHandle> Buy(std::vector<Outcome>* told = nullptr) {
        auto handle = SDKAdapter::Pay("gems_small", "Gems", 3, "order-9", "auto", [told](int32_t code, const PayMessage& m) {
            if (told) told->push_back({code, m});
        });
        Take();
        return handle;
    }
    void Answer(const std::string& reply) {
        java.SendMessage("NativeCallBack", "PayResult", reply);
        Frames();
    }
    // Returns the Error entries recorded since the test began, so a loop has to remember the
    // earlier size and compare just what was added.
    std::vector<std::string> Errors() {
        std::vector<std::string> errors;
        for (const auto& entry : recording.Sink().Entries()) {
            if (entry.level == LogLevel::Error) errors.push_back(entry.message);
        }
        return errors;
    }
};

// The count 12 goes out as the text "12". The record is compared as a whole, so an extra or
// missing field fails as well.
TEST_F(SDKAdapterPayTest, PayRecordCarriesTheProductAndTheCount) {
    SDKAdapter::Pay("gems_small", "Gems", 12, "order-9", "google", nullptr);
    EXPECT_EQ(OnlyRecord("pay"), Json::parse(R"({"productId":"gems_small","productName":"Gems","productCount":"12",
        "chargeService":"google","gameOrderId":"order-9"})"));
}

// For a failed purchase the error text becomes the code when it reads as a nonzero number in
// range: "17" gives 17, and " -17 " gives -17 while the message keeps its blanks. "card declined",
// "0" and "99999999999" cannot serve as a failure code and give -1001; a 0 taken over as it is
// would look like a success.
TEST_F(SDKAdapterPayTest, RepliesCompleteTheHandleOnce) {
    struct Case {
        const char* reply;
        int32_t code;
        const char* message;  // none for a success without a result
        std::vector<std::string> errors;
    };
    const std::string noBlock = "Pay call back resp.result block has none field: 'result'";
    // A success with an odd or missing result still completes with 0 and just logs an error. A
    // blank code gives -1001 even though its error text is 17. A blank reply gives -999, and one
    // that is not an object with a code gives -998.
    const Case cases[] = {
        {R"({"code":0,"result":"{\"result\":\"ok\",\"sdkOrderId\":\"s-1\"}"})",
         0, R"({"result":"ok","sdkOrderId":"s-1"})",
         {}},
        {R"({"code":"0","result":"not json"})", 0, "not json", {noBlock}},
        {R"({"code":"0","result":"{\"other\":1}"})", 0, R"({"other":1})", {noBlock}},
        {R"({"code":0})", 0, nullptr, {"Pay call back resp has none field: 'result'"}},
        {R"({"code":"5","error":"17"})", 17, "17", {}},
        {R"({"code":"5","error":" -17 "})", -17, " -17 ", {}},
        {R"({"code":"5","error":"card declined"})", -1001, "card declined", {}},
        {R"({"code":"5"})", -1001, "#N/A", {}},
        {R"({"code":"5","error":"0"})", -1001, "0", {}},
        {R"({"code":" ","error":"17"})", -1001, "17", {}},
        {R"({"code":"5","error":"99999999999"})", -1001, "99999999999", {}},
        {"", -999, "none callback msg!", {}},
        {" \t ", -999, "none callback msg!", {}},
        {"not json", -998, "respJson deserialization error!", {}},
        {"[0]", -998, "respJson deserialization error!", {}},
        {R"({"result":"x"})", -998, "respJson deserialization error!", {}},
    };
    for (const Case& c : cases) {
        // A null message marks the row without one. It has to be tested first, because a string
        // must not be built from a null pointer.
        const Outcome expected{c.code, c.message ? PayMessage(c.message) : std::nullopt};
        std::vector<Outcome> told;
        const auto handle = Buy(&told);
        EXPECT_FALSE(handle->IsComplete());
        // A pending handle reads -1000 and "#N/A". The same text is the message of a failure
        // without an error field, so the code is what tells the two apart.
        EXPECT_EQ((Outcome{handle->Code(), handle->Message()}), (Outcome{-1000, "#N/A"}));
        const std::size_t errorsBefore = Errors().size();

        Answer(c.reply);
        Answer(R"({"code":"5","error":"42"})");  // a late second answer changes nothing
        EXPECT_TRUE(handle->IsComplete()) << c.reply;
        EXPECT_EQ((Outcome{handle->Code(), handle->Message()}), expected) << c.reply;
        EXPECT_THAT(told, ElementsAre(expected)) << c.reply;
        const auto errors = Errors();
        EXPECT_EQ(std::vector<std::string>(errors.begin() + errorsBefore, errors.end()), c.errors) << c.reply;
    }
}

// The first purchase is told -1002 inside the second Pay, before a reply has arrived. The one
// reply that follows then belongs to the newer purchase and must leave the older code as it was.
TEST_F(SDKAdapterPayTest, ANewerPayCompletesThePendingOne) {
    std::vector<Outcome> first, second;
    const auto older = Buy(&first);
    const auto newer = Buy(&second);
    EXPECT_THAT(first, ElementsAre(Outcome{-1002, "Pay superseded by a newer Pay."}));
    EXPECT_FALSE(newer->IsComplete());

    Answer(R"({"code":"0","result":"{\"result\":\"ok\"}"})");
    EXPECT_THAT(second, ElementsAre(Outcome{0, R"({"result":"ok"})"}));
    EXPECT_EQ(older->Code(), -1002);

    // A completed purchase is not superseded again.
    const auto third = Buy();
    // Still 0 after the third Pay, where a purchase that was pending would have turned to -1002.
    EXPECT_EQ(newer->Code(), 0);
    EXPECT_FALSE(third->IsComplete());
}

// The pending purchase is finished even though the new one never gets going. The new caller learns
// of the failure through the exception alone, so its callback must stay silent and nothing is
// reported twice.
TEST_F(SDKAdapterPayTest, APayWhoseJavaCallThrowsStillCompletesThePendingOne) {
    std::vector<Outcome> first, second;
    const auto older = Buy(&first);
    // Set after the first Buy, so that the first pay call succeeds and the next one throws.
    java.SetBehaviour(std::string(SdkAdapterTesting::Sdk::JavaBridgeUtils::sdkMidLayerPath), "pay",
                      [](std::span<const Java::JavaValue>) -> std::optional<std::string> {
                          throw Java::JavaException("java.lang.IllegalStateException", "store unavailable");
                      });
    EXPECT_THROW(SDKAdapter::Pay("gems_big", "Gems", 1, "order-10", "auto",
                                 [&](int32_t code, const PayMessage& m) { second.push_back({code, m}); }),
                 Java::JavaException);
    EXPECT_THAT(first, ElementsAre(Outcome{-1002, "Pay superseded by a newer Pay."}));
    EXPECT_TRUE(older->IsComplete());
    EXPECT_THAT(second, IsEmpty());
}

// The callback given to Pay throws, and the two recorders added after it must still be told code
// 3. Answer has to return normally too, so the exception must not escape from the frame that
// delivers the reply.
TEST_F(SDKAdapterPayTest, EverySubscriberRunsWhenOneThrows) {
    Recorder before, after;
    const auto handle = SDKAdapter::Pay("p", "n", 1, "o", "auto", [](int32_t, const PayMessage&) {
        throw std::runtime_error("subscriber failed");
    });
    handle->AddCompleted(before.Handler());
    handle->AddCompleted(after.Handler());
    Answer(R"({"code":"5","error":"3"})");
    EXPECT_TRUE(handle->IsComplete());
    EXPECT_THAT(before.seen, ElementsAre(Outcome{3, "3"}));
    EXPECT_THAT(after.seen, ElementsAre(Outcome{3, "3"}));
}

// One recorder is added twice and removed once, which leaves one subscription, so it is told once.
// The second Complete changes nothing: subscribers and handle keep 7 and "done".
TEST(PayHandleTest, SubscribersFollowTheHandlesLife) {
    SDKAdapter::PayHandle handle;
    Recorder kept, removed, late;
    handle.AddCompleted(kept.Handler());
    handle.AddCompleted(removed.Handler());
    handle.AddCompleted(removed.Handler());
    handle.RemoveCompleted(removed.Handler());
    handle.RemoveCompleted(late.Handler());  // never added: nothing happens

    handle.Complete(7, "done");
    handle.Complete(8, "again");
    EXPECT_THAT(kept.seen, ElementsAre(Outcome{7, "done"}));
    EXPECT_THAT(removed.seen, ElementsAre(Outcome{7, "done"}));

    // Subscribing to a finished handle calls the subscriber at once with the stored outcome, so
    // code that subscribes late does not wait for a completion that has already happened.
    handle.AddCompleted(late.Handler());
    EXPECT_THAT(late.seen, ElementsAre(Outcome{7, "done"}));
    handle.RemoveCompleted(kept.Handler());
    EXPECT_EQ(handle.Code(), 7);
    EXPECT_EQ(handle.Message(), "done");
    // MoveNext returns false once the handle is complete, which tells a waiting routine to go on.
    EXPECT_FALSE(handle.MoveNext());
}

// Subscribers run in the order they were added. The first exception is kept until the last one has
// run and is then thrown to the caller of Complete, while the second is dropped. The handle counts
// as complete although Complete itself threw.
TEST(PayHandleTest, FirstExceptionPassesOnAfterAllSubscribersRan) {
    SDKAdapter::PayHandle handle;
    std::vector<int> order;
    handle.AddCompleted([&](int32_t, const PayMessage&) {
        order.push_back(1);
        throw std::runtime_error("first");
    });
    handle.AddCompleted([&](int32_t, const PayMessage&) {
        order.push_back(2);
        throw std::logic_error("second");
    });
    handle.AddCompleted([&](int32_t, const PayMessage&) { order.push_back(3); });
    try {
        handle.Complete(0, std::nullopt);
        // Reached when Complete returns normally; without this line, a Complete that swallowed the
        // exception would pass the test.
        ADD_FAILURE() << "no exception passed on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
    EXPECT_TRUE(handle.IsComplete());
}

// Waits on the handle and then notes the current frame. Both parameters are references kept by the
// suspended routine, so the handle and the counter must outlive it.
Engine::Routine WaitFor(SDKAdapter::PayHandle& handle, std::int64_t& resumedAt) {
    co_await static_cast<IRoutine&>(handle);
    resumedAt = Engine::Time::FrameCount();
}

// Routines run after the frame's updates, where the receiver delivers replies.
TEST_F(SDKAdapterPayTest, ARoutineResumesInTheFirstFrameAfterCompletion) {
    const auto handle = Buy();
    // Stands for not resumed yet, and is compared with that meaning after three frames without a
    // reply.
    std::int64_t resumedAt = -1;
    // Buy returns the handle as its interface, while WaitFor needs a PayHandle. The cast to a
    // reference throws if the object is of another type, which would fail the test.
    NewProbe("buyer").StartRoutine(WaitFor(dynamic_cast<SDKAdapter::PayHandle&>(*handle), resumedAt));
    Frames(3);
    EXPECT_EQ(resumedAt, -1);

    java.SendMessage("NativeCallBack", "PayResult", R"({"code":0,"result":"{\"result\":\"ok\"}"})");
    // Delivers the reply and resumes the routine within one frame, so the number noted equals the
    // current one.
    Frames();
    EXPECT_TRUE(handle->IsComplete());
    EXPECT_EQ(resumedAt, Engine::Time::FrameCount());

    SDKAdapter::PayHandle direct;
    std::int64_t directResumedAt = -1;
    NewProbe("waiter").StartRoutine(WaitFor(direct, directResumedAt));
    Frames(2);
    // Completes the handle between two frames. The routine must not be resumed from inside
    // Complete, so the counter is still -1 until the next frame runs.
    direct.Complete(0, std::nullopt);
    EXPECT_EQ(directResumedAt, -1);
    Frames();
    EXPECT_EQ(directResumedAt, Engine::Time::FrameCount());
}

// The callback must run once for each reply, also for a failed or unreadable one, because a caller
// may be waiting for it. In those cases the list stays empty.
TEST_F(SDKAdapterPayTest, ProductListRepliesAndTheCallback) {
    struct Case {
        std::string reply;
        std::vector<std::string> products;  // ourProductId of each
    };
    // 2200000000 is above the int32 maximum of 2147483647, so the amount has to be kept in 64
    // bits. The key named unknown must be skipped without failing the list. The inner dump makes
    // the array a text inside the reply.
    const std::string two = Json{{"code", 0},
                                 {"result", Json::array({{{"ourProductId", "gems_small"},
                                                          {"price", "0.99"},
                                                          {"price_amount_micros", 990000}},
                                                         {{"ourProductId", "gems_chest"},
                                                          {"price_amount_micros", 2200000000LL},
                                                          {"unknown", true}}})
                                                .dump()}}
                                .dump();
    const Case cases[] = {
        {two, {"gems_small", "gems_chest"}},
        {R"({"code":"0","result":"[]"})", {}},
        {R"({"code":"3","error":"store closed"})", {}},
        {R"({"code":"3"})", {}},
        {R"({"code":"0"})", {}},
        {R"({"code":"0","result":"{}"})", {}},
        {R"({"code":"0","result":"[{\"price_amount_micros\":\"a lot\"}]"})", {}},
        {"not json", {}},
    };
    for (const Case& c : cases) {
        // Plants an entry, so that the empty list below shows that InitLocalProductInfo clears old
        // products before a reply arrives.
        SDKAdapter::GetLocalProductInfos().push_back({});
        int called = 0;
        SDKAdapter::InitLocalProductInfo([&] { ++called; });
        EXPECT_THAT(SDKAdapter::GetLocalProductInfos(), IsEmpty());
        EXPECT_THAT(Methods(), ElementsAre("getSkuDetailList"));
        java.SendMessage("NativeCallBack", "GetLocalProductInfoResult", c.reply);
        Frames();
        EXPECT_EQ(called, 1) << c.reply;
        std::vector<std::string> ids;
        for (const auto& product : SDKAdapter::GetLocalProductInfos()) ids.push_back(product.ourProductId);
        EXPECT_EQ(ids, c.products) << c.reply;
        // Just the first row gives two products, and the size check guards the indexing.
        if (ids.size() == 2) {
            EXPECT_EQ(SDKAdapter::GetLocalProductInfos()[0].price, "0.99");
            EXPECT_EQ(SDKAdapter::GetLocalProductInfos()[1].price_amount_micros, 2200000000LL);
        }
    }
}

// Receipts, signatures and card numbers travel in pay, product-list and
// attribution replies, well formed or not; no log line and no console line
// shows them.
TEST_F(SDKAdapterPayTest, PaymentProofsNeverReachALogInTheClear) {
    std::vector<std::string> console;
    auto listener = Engine::Console::LogMessageReceived().Subscribe(
        [&](std::string_view condition, std::string_view, Engine::LogType) { console.emplace_back(condition); });
    // The raw string keeps the backslashes, so this text is already escaped and can be placed
    // between the quotes of a result.
    const std::string proofs = R"({\"receipt\":\"rc-1\",\"signature\":\"sg-1\",\"cardNumber\":\"4111-1\"})";
    Buy();
    // This result has no result field of its own, so it takes the path that logs an error. The
    // next purchase does have one beside its purchaseData and takes the path of a plain success.
    Answer(R"({"code":"0","result":")" + proofs + R"("})");
    Buy();
    Answer(R"({"code":"0","result":"{\"purchaseData\":\"pd-1\",\"result\":\"ok\"}"})");
    SDKAdapter::InitLocalProductInfo(nullptr);
    Take();
    // In turn a broken list inside a valid reply, JSON quoted in an error text, and a reply cut
    // off so that it cannot be parsed at all.
    for (const char* reply : {R"({"code":"0","result":"[{\"receipt\":\"rc-1\"} broken"})",
                              R"({"code":"3","error":"card {\"cardNumber\":\"4111-1\"}"})",
                              R"({"code":"0","receipt":"rc-1" cut)"}) {
        java.SendMessage("NativeCallBack", "GetLocalProductInfoResult", reply);
        Frames();
        // Makes a new request before the next reply, so that each reply answers a request of its
        // own.
        SDKAdapter::InitLocalProductInfo(nullptr);
        Take();
    }
    SDKAdapter::GetAFUid(nullptr);
    java.SendMessage("NativeCallBack", "GetAFDeviceId", R"({"code":"0","signature":"sg-1" cut)");
    Frames();

    std::vector<std::string> lines = console;
    for (const auto& entry : recording.Sink().Entries()) lines.push_back(entry.message);
    // Without lines the loop below would compare nothing and the test would pass for the wrong
    // reason.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        for (const char* secret : {"rc-1", "sg-1", "4111-1", "pd-1"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace Framework::Extensions
