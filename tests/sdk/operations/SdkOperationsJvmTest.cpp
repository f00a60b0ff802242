/*
 * Checks the SDK facade across a real JVM, where a Java double plays the SDK and answers by
 * itself. A test scripts the double, calls NativeInterface with a Recorder's callback, then runs
 * frames until the reply has come back from Java. The fixture is also the SlotBackend that RunSlot
 * uses to play each row of the slot table. Time comes from a manual clock, and the double is left
 * to go idle before a frame runs, so results don't depend on thread timing. Callbacks and the
 * receiver are static state and are cleared after each test.
 */
#include "sdk/operations/NativeInterface.h"

#include "framework/base/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "platform/java/JavaException.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/operations/DoubleReplies.h"
#include "sdk/operations/SlotRunner.h"
#include "sdk/operations/SlotTable.h"
#include "sdk/reply/ReceiverTesting.h"
#include "support/RecordingLogHelper.h"
#include "support/java/JvmEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace EngineSdkConverter::SDK {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::Recorder;
using TestSupport::SdkCall;
namespace Double = Testing::DoubleReplies;
using Json = nlohmann::ordered_json;

// The engine and the SDK facade over the JVM, with the SDK double as the SDK.
class SdkOperationsJvm : public TestSupport::JvmTest, public Testing::SlotBackend {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        RegisterSdkTypes();
        Engine::Console::SetEcho(false);
        Engine::Reset();
        JavaMessageRoute::Connect(Bridge());
        NativeInterface::Reset();
    }
    void TearDown() override {
        // The stored callbacks are static and would outlive the test, so they go before anything
        // else is taken down.
        Testing::ClearReceiver();
        NativeInterface::Reset();
        // Cuts the message route before the engine is reset, so that a late message from Java
        // isn't handed to an engine that is going away.
        Bridge().SetMessageReceiver(nullptr);
        Engine::Reset();
        Engine::Console::SetEcho(true);
        JvmTest::TearDown();
    }

    static void Script(const char* control, const std::string& method, const std::optional<std::string>& text) {
        // A missing text crosses as an empty JavaValue, which keeps it distinct from an empty
        // string.
        const std::array<Java::JavaValue, 2> args = {method, text ? Java::JavaValue(*text) : Java::JavaValue()};
        SdkDouble().CallStatic(control, args);
    }
    static void Script(const char* control, const std::string& method) {
        const std::array<Java::JavaValue, 1> args = {method};
        SdkDouble().CallStatic(control, args);
    }

    void ScriptReturn(const std::string& method, const std::optional<std::string>& text) override {
        Script("scriptAnswer", method, text);
    }
    void ScriptListenerAnswer(const std::string& method, const std::string& text) override {
        Script("scriptAnswer", method, text);
    }

    // Returns the plain SDK calls and sorts out the double's other records. An onConfirm with
    // three fields whose last is "main" adds its parameter to `confirmed`; onConfirm, onCancel and
    // names with a dot, such as "notifyDeliver.returned", are then left out so that rows can
    // compare exact call lists.
    std::vector<SdkCall> TakeSdkCalls() override {
        std::vector<SdkCall> calls;
        for (SdkCall& call : JvmTest::TakeSdkCalls()) {
            const std::string& method = call[0].value();
            if (method == "onConfirm" && call.size() == 3 && call[2] == "main") confirmed.insert(call[1].value());
            if (method.find('.') != std::string::npos || method == "onConfirm" || method == "onCancel") continue;
            calls.push_back(std::move(call));
        }
        return calls;
    }

    // The double's answers since the last take: method, target, text.
    static std::vector<SdkCall> TakeAnswers() {
        // Answers still under way on the double's side must be finished before the list is taken,
        // or they would turn up in the next take.
        SdkDouble().CallStatic("awaitIdle");
        std::vector<SdkCall> answers;
        for (const auto& answer : nlohmann::json::parse(SdkDouble().CallStaticText("takeAnswers").value())) {
            SdkCall& out = answers.emplace_back();
            for (const auto& item : answer) {
                out.push_back(item.is_null() ? std::nullopt : std::optional<std::string>(item.get<std::string>()));
            }
        }
        return answers;
    }

    // The double has already answered by itself, so this reads back what it sent, checks it
    // against the row and returns the texts the callbacks should hear.
    std::vector<std::string> Answer(const Testing::SlotCase& row) override {
        const std::vector<SdkCall> answers = TakeAnswers();
        std::vector<std::string> texts;
        EXPECT_EQ(answers.size(), row.replies.size());
        // Stops at the shorter list: a wrong count has been reported above and must not lead to an
        // index past the end.
        for (std::size_t i = 0; i < answers.size() && i < row.replies.size(); ++i) {
            EXPECT_EQ(answers[i][0], row.javaMethod);
            EXPECT_EQ(answers[i][1], row.replies[i].name);
            texts.push_back(answers[i][2].value_or(""));
        }
        return texts;
    }

    void Frame() override {
        // The order matters: once the double is idle its replies are queued, so the frame run
        // below can deliver them. A reply sent after RunFrame would have to wait for another
        // frame.
        SdkDouble().CallStatic("awaitIdle");
        clock.Advance(std::chrono::milliseconds(33));
        Engine::RunFrame();
    }

    bool ConfirmedFromMain(const std::string& param) override {
        // Called for its side effect of filling `confirmed`; the SDK calls it returns are dropped,
        // so a test must take those it needs beforehand.
        TakeSdkCalls();
        return confirmed.contains(param);
    }

    // Runs frames until `recorder` heard `count` answers, a bounded number.
    void FramesUntil(const Recorder& recorder, std::size_t count) {
        // Bounded gives up after a limit, so a reply that doesn't come fails the test instead of
        // hanging it.
        EXPECT_TRUE(Testing::Bounded(*this, [&] { return recorder.Count() >= count; }));
    }

    Framework::ManualClock clock;
    // Declared after `clock` because it refers to it: members are destroyed in reverse order, so
    // the installed clock is withdrawn before the clock itself goes.
    Framework::ScopedClock installed{clock};
    Framework::Testing::ScopedRecordingLog recording;
    Testing::LogReader logLines{recording.Sink()};
    // Parameters confirmed on Java's main thread. They pile up for the whole test, so a
    // confirmation seen in one take still counts in later checks.
    std::set<std::string> confirmed;
};

TEST_F(SdkOperationsJvm, EverySlotCrossesAsItsTableRowSaysAndTheDoublesAnswersArrive) {
    NativeInterface::Init();
    for (const Testing::SlotCase& row : Testing::SlotTable()) Testing::RunSlot(row, *this, logLines);
}

// Json is the ordered variant, so the keys come out in the order of the text and ElementsAre
// checks their order as well as their names.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// The reply's "result" text, read as JSON, after checking the envelope.
Json ResultRecord(const std::string& reply) {
    const Json envelope = Json::parse(reply);
    EXPECT_EQ(envelope.at("code"), 0);
    // The result is JSON held as a string inside JSON, so it takes a second parse: "{\"a\":1}" in
    // the envelope becomes an object with the member a.
    return Json::parse(envelope.at("result").get<std::string>());
}

// The account fields are the same for each way of logging in; `channel` is the one value that
// tells which login the double was asked for.
void ExpectLogin(const std::string& reply, const char* channel) {
    Json login = ResultRecord(reply);
    EXPECT_THAT(Keys(login), ElementsAre("track", "result"));
    EXPECT_EQ(login["track"], Double::kTrack);
    Json& result = login["result"];
    EXPECT_THAT(
        Keys(result),
        ElementsAre("token", "loginTips", "code", "userId", "appId", "purl", "authorCode", "userName", "userEmail",
                    "isCreate", "userType", "userPwd", "mobile", "changePwdCount", "log_report", "exception_report",
                    "connectTimeOut", "heartBeat", "tcpsrv", "usercode", "authInfo", "jwttoken", "channel_userInfo",
                    "loginChannelTypeC", "loginChannelTypeS", "role_user_type", "partition", "userList"));
    EXPECT_EQ(result["code"], 0);
    EXPECT_EQ(result["userId"], Double::kUserId);
    EXPECT_EQ(result["userName"], Double::kUserName);
    EXPECT_EQ(result["token"], Double::kToken);
    EXPECT_EQ(result["userPwd"], Double::kPassword);
    EXPECT_EQ(result["authorCode"], Double::kAuthorCode);
    EXPECT_EQ(result["purl"], Double::kAvatarUrl);
    EXPECT_EQ(result["loginChannelTypeC"], channel);
    // The type is checked, not the value: a number sent as text, such as "0", or one with a
    // decimal point would fail here.
    for (const char* number : {"appId", "isCreate", "userType", "changePwdCount", "log_report", "exception_report",
                               "connectTimeOut", "heartBeat"}) {
        EXPECT_TRUE(result[number].is_number_integer()) << number;
    }
    EXPECT_THAT(Keys(result["tcpsrv"]), ElementsAre("ip", "port", "wsport"));
    EXPECT_THAT(Keys(result["channel_userInfo"]), ElementsAre("channel_purl", "channel_userName"));
    EXPECT_EQ(result["userList"], Json::array({Double::kUserId}));
}

TEST_F(SdkOperationsJvm, TheDoubleAnswersWithTheRecordsTheAdapterReads) {
    // `call` starts the operation with the recorder's callback and `check` reads the reply it
    // heard, so the loop below can treat all the operations alike.
    struct Case {
        const char* name;
        std::function<void(const Recorder&)> call;
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"silent login", [](const Recorder& r) { NativeInterface::SilentLogin(r.Text()); },
         [](const std::string& reply) { ExpectLogin(reply, "silent"); }},
        {"login auto", [](const Recorder& r) { NativeInterface::LoginByType(Testing::Slots::Login("auto"), r.Text()); },
         [](const std::string& reply) { ExpectLogin(reply, "auto"); }},
        {"login by type",
         [](const Recorder& r) { NativeInterface::LoginByType(Testing::Slots::Login("hwGuest"), r.Text()); },
         [](const std::string& reply) { ExpectLogin(reply, "hwGuest"); }},
        {"pay", [](const Recorder& r) { NativeInterface::Pay(Testing::Slots::PayRecord("auto"), r.Text()); },
         [](const std::string& reply) { EXPECT_TRUE(ResultRecord(reply).at("result").is_string()); }},
        {"device info", [](const Recorder& r) { NativeInterface::GetDeviceId(r.Text()); },
         [](const std::string& reply) {
             // The list of name and value pairs builds a JSON object, not an array, and with the
             // ordered type the comparison covers the member order too.
             EXPECT_EQ(
                 ResultRecord(reply),
                 Json({{"gaDeviceId", Double::kGaDeviceId}, {"googleId", Double::kGoogleId}, {"oaid", Double::kOaid}}));
         }},
        {"products", [](const Recorder& r) { NativeInterface::GetLocalProductInfo(r.Text()); },
         [](const std::string& reply) {
             Json products = ResultRecord(reply);
             ASSERT_TRUE(products.is_array());
             // A failed ASSERT leaves just this lambda, which is enough to keep products[1] from
             // being read when there are fewer than two entries.
             ASSERT_EQ(products.size(), 2u);
             for (const Json& product : products) {
                 EXPECT_THAT(Keys(product), ElementsAre("description", "ourProductId", "price", "price_amount_micros",
                                                        "price_currency_code", "productId", "title", "type"));
             }
             // The second price lies above 2147483647, so it doesn't fit in 32 bits; it shows that
             // the amount has to be read as a 64-bit number.
             EXPECT_GT(products[1]["price_amount_micros"].get<std::int64_t>(),
                       std::numeric_limits<std::int32_t>::max());
         }},
        {"attribution id", [](const Recorder& r) { NativeInterface::GetAppsFlyerDeviceId(r.Text()); },
         [](const std::string& reply) { EXPECT_EQ(Json::parse(reply).at("result"), Double::kAppsFlyerId); }},
        {"check", [](const Recorder& r) { NativeInterface::Check(Testing::Slots::BindRecord(), r.Text()); },
         [](const std::string& reply) { EXPECT_EQ(reply, Double::kSuccess); }},
        {"bind", [](const Recorder& r) { NativeInterface::Bind(Testing::Slots::BindRecord(), r.Text()); },
         [](const std::string& reply) { EXPECT_EQ(reply, Double::kSuccess); }},
        {"config", [](const Recorder& r) { NativeInterface::SetConfig({}, r.Text()); },
         [](const std::string& reply) { EXPECT_EQ(reply, Double::kSuccess); }},
        {"installed", [](const Recorder& r) { NativeInterface::IsWxInstalled(r.Text()); },
         [](const std::string& reply) { EXPECT_EQ(Json::parse(reply).at("result"), "true"); }},
    };
    NativeInterface::Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recorder recorder;
        c.call(recorder);
        FramesUntil(recorder, 1);
        const auto heard = recorder.Take();
        // FramesUntil reports a missing reply but lets the test go on, so this guards heard[0]. It
        // also rejects a second answer to the same call.
        ASSERT_EQ(heard.size(), 1u);
        c.check(heard[0].text);
    }
}

TEST_F(SdkOperationsJvm, TwoBindsBeforeAReplyAnswerOnlyTheSecond) {
    NativeInterface::Init();
    // The silence covers one bind: the first gets no answer and the second does, so a single reply
    // comes back while both callers have asked.
    Script("scriptSilence", "bind");
    const Recorder first;
    const Recorder second;
    NativeInterface::Bind(Testing::Slots::BindRecord(), first.Text());
    NativeInterface::Bind(Testing::Slots::BindRecord(), second.Text());
    // Both calls name the same reply, "Bind", so a reply can't say which call it belongs to; it
    // goes to the callback stored last.
    EXPECT_THAT(TakeSdkCalls(), ElementsAre(SdkCall{"bind", "hwGoogle", "Bind"}, SdkCall{"bind", "hwGoogle", "Bind"}));
    FramesUntil(second, 1);
    // Three more frames give a stray or doubled answer time to show up, so that the counts below
    // mean something.
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(first.Count(), 0u);
    EXPECT_EQ(second.Count(), 1u);
}

TEST_F(SdkOperationsJvm, AFailingJavaCallReachesTheCallerWithTheCallbacksStillStored) {
    NativeInterface::Init();
    for (const Testing::SlotCase& row : Testing::SlotTable()) {
        // A row without a Java method has no call that could be made to fail.
        if (!row.javaMethod) continue;
        SCOPED_TRACE(std::to_string(row.slot) + " " + row.operation);
        // Callbacks kept by the row before would otherwise be counted by ExpectKept as this row's.
        Testing::ClearReceiver();
        Script("failNext", *row.javaMethod, "refused");
        const Recorder recorder;
        try {
            row.call(recorder);
            ADD_FAILURE() << "no exception";
        } catch (const Java::JavaException& e) {
            EXPECT_EQ(e.JavaClassName(), "java.lang.IllegalStateException");
            EXPECT_EQ(e.JavaMessage(), "refused");
        }
        // The facade stores its callbacks before it calls Java and doesn't take them back when the
        // call throws, so the row's usual set is in place here.
        Testing::ExpectKept(row.kept);
        EXPECT_THAT(TakeAnswers(), IsEmpty());

        // The SDK may still answer later, and the kept callbacks hear it.
        std::size_t sent = 0;
        for (const Testing::Reply& reply : row.replies) {
            if (reply.road == Testing::Reply::Road::Named) {
                SdkDouble().CallStatic("reply", std::array<Java::JavaValue, 2>{reply.name, "late"});
            } else if (reply.road == Testing::Reply::Road::Generic) {
                SdkDouble().CallStatic("replyGeneric", std::array<Java::JavaValue, 2>{reply.name, "late"});
            } else {
                // Request and listener replies come through an object passed in the call, not by
                // name, so they aren't played here.
                continue;
            }
            ++sent;
        }
        // For a row without named or generic replies `sent` is 0, so no answer is waited for and
        // the loop below has nothing to check.
        FramesUntil(recorder, sent);
        for (const Recorder::Heard& heard : recorder.Take()) EXPECT_EQ(heard.text, "late");
    }
}

TEST_F(SdkOperationsJvm, ADeliveryDuringTheRegistrationFindsItsHandlerAndLaterOnesStillArrive) {
    NativeInterface::Init();
    Script("scriptAnswer", "setLocalDeliverListener", "order-1");
    // Makes the double deliver "order-1" from inside the registration call, so the handler has to
    // be stored before Java is called.
    Script("answerNextOnCallingThread", "setLocalDeliverListener");
    const Recorder recorder;
    NativeInterface::SetLocalDeliverListener(recorder.Deliver());
    // No frame has run yet, so the delivery went straight to the handler while
    // SetLocalDeliverListener was still on the stack.
    const auto during = recorder.Take();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].text, "order-1");
    EXPECT_EQ(during[0].thread, Engine::MainThreadId());
    // Uses the base class's take, because this fixture's own drops names with a dot. The entry
    // shows that the handler returned to Java normally.
    EXPECT_THAT(JvmTest::TakeSdkCalls(), Contains(SdkCall{"notifyDeliver.returned", "order-1"}));

    // Java holds its listener only through the receiver's `callbacks`.
    for (int frame = 0; frame < 3; ++frame) Frame();
    SdkDouble().CallStatic("deliver", std::array<Java::JavaValue, 1>{"order-2"});
    FramesUntil(recorder, 1);
    EXPECT_TRUE(Testing::Bounded(*this, [&] { return ConfirmedFromMain("order-2"); }));
    // Needs no wait of its own: the takes made while waiting for "order-2" have put "order-1" into
    // the set as well.
    EXPECT_TRUE(confirmed.contains("order-1"));
}

TEST_F(SdkOperationsJvm, ANamedReplySentDuringTheCallArrivesAtTheNextFrame) {
    NativeInterface::Init();
    Script("answerNextOnCallingThread", "silentLogin");
    const Recorder recorder;
    NativeInterface::SilentLogin(recorder.Text());
    // Java has already answered inside the call, yet nothing is heard: unlike a delivery to a
    // listener, a named reply is queued for the next frame.
    EXPECT_EQ(recorder.Count(), 0u);
    clock.Advance(std::chrono::milliseconds(33));
    Engine::RunFrame();
    EXPECT_EQ(recorder.Count(), 1u);
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
