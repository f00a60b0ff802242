#include "sdk/reply/NativeCallBack.h"

#include "framework/base/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"
#include "platform/java/IJavaObject.h"
#include "sdk/JavaBridgeUtils.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/reply/AIHelpCallback.h"
#include "sdk/reply/CertificationSetCallbackType.h"
#include "sdk/reply/DeliverListenerProxy.h"
#include "sdk/reply/ReceiverTesting.h"
#include "support/RecordingLogHelper.h"
#include "support/java/JvmEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace EngineSdkConverter::SDK {
namespace {

using TestSupport::SdkCall;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kSuccess = R"({"code":0,"error":"","result":""})";

// The engine with the receiver, reached by the SDK double through the JVM.
class NativeCallBackJvm : public TestSupport::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        RegisterSdkTypes();
        Engine::Console::SetEcho(false);
        Engine::Reset();
        JavaMessageRoute::Connect(Bridge());
        receiver = &Engine::SceneObject::Create("NativeCallBack").AddComponent<NativeCallBack>();
        Frame();
    }
    void TearDown() override {
        Testing::ClearReceiverStatics(*receiver);
        Bridge().SetMessageReceiver(nullptr);
        Engine::Reset();
        Engine::Console::SetEcho(true);
        JvmTest::TearDown();
    }

    void Frame() {
        clock.Advance(std::chrono::milliseconds(33));
        Engine::RunFrame();
    }

    // Java's answer to a delivery, as the double recorded it.
    static std::vector<SdkCall> Answers(const std::vector<SdkCall>& calls) {
        std::vector<SdkCall> answers;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(answers), [](const SdkCall& call) {
            return call[0] == "onConfirm" || call[0] == "onCancel" || call[0] == "notifyDeliver.failed";
        });
        return answers;
    }

    Framework::ManualClock clock;
    Framework::ScopedClock installed{clock};
    Framework::Testing::ScopedRecordingLog recording;
    Testing::LogReader logLines{recording.Sink()};
    NativeCallBack* receiver = nullptr;
};

TEST_F(NativeCallBackJvm, CertificationAnswersFromTheSdkThreadReachTheCallbackOnTheMainThreadAtTheNextFrame) {
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;
    auto proxy = std::make_shared<CertificationSetCallbackType>([&](std::string_view text) {
        texts.emplace_back(text);
        threads.push_back(std::this_thread::get_id());
    });
    NativeCallBack::callbacks.Set("certificate", proxy);
    JavaBridgeUtils::invokeWithJavaObject("certificate", "{}", proxy->GetJavaObject());
    const std::array<Java::JavaValue, 2> fail = {"onFail", R"({"code":1,"error":"not adult"})"};
    SdkDouble().CallStatic("answerCertification", fail);
    const std::array<Java::JavaValue, 2> success = {"onSuccess", kSuccess};
    SdkDouble().CallStatic("answerCertification", success);
    EXPECT_THAT(TakeSdkCalls(), Contains(SdkCall{"onFail.returned", R"({"code":1,"error":"not adult"})"}));
    EXPECT_THAT(texts, IsEmpty());

    Frame();
    EXPECT_THAT(texts, ElementsAre(kSuccess, R"({"code":1,"error":"not adult"})", kSuccess));
    EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

TEST_F(NativeCallBackJvm, ADeliveryConfirmedTwiceAnswersJavaTwiceFromTheMainThread) {
    auto proxy = std::make_shared<DeliverListenerProxy>();
    JavaBridgeUtils::invokeWithJavaObject("setLocalDeliverListener", proxy->GetJavaObject());
    NativeCallBack::setDeliverResultCallback = [](std::string_view param, const ConfirmAction& confirm,
                                                  const CancelAction& cancel) {
        if (param == "order-1") {
            confirm();
            confirm();
        } else {
            cancel("E42", "no stock \xE2\x9C\x97 \xF0\x9F\x93\xA6");
            cancel(std::nullopt, std::nullopt);
        }
    };
    for (const char* order : {"order-1", "order-2"}) {
        const std::array<Java::JavaValue, 1> param = {order};
        SdkDouble().CallStatic("deliver", param);
    }
    const auto delivered = TakeSdkCalls();
    EXPECT_THAT(delivered, Contains(SdkCall{"notifyDeliver.returned", "order-2"}));
    EXPECT_THAT(Answers(delivered), IsEmpty());

    Frame();
    EXPECT_THAT(Answers(TakeSdkCalls()),
                ElementsAre(SdkCall{"onConfirm", "order-1", "main"}, SdkCall{"onConfirm", "order-1", "main"},
                            SdkCall{"onCancel", "order-2", "E42", "no stock \xE2\x9C\x97 \xF0\x9F\x93\xA6", "main"},
                            SdkCall{"onCancel", "order-2", std::nullopt, std::nullopt, "main"}));
}

TEST_F(NativeCallBackJvm, ADeliveryWithoutHandlerFailsInJava) {
    auto proxy = std::make_shared<DeliverListenerProxy>();
    JavaBridgeUtils::invokeWithJavaObject("setLocalDeliverListener", proxy->GetJavaObject());
    const std::array<Java::JavaValue, 1> param = {"order-3"};
    SdkDouble().CallStatic("deliver", param);
    EXPECT_THAT(Answers(TakeSdkCalls()), ElementsAre(SdkCall{"notifyDeliver.failed", "java.lang.RuntimeException",
                                                             "No local-delivery handler is set."}));
    Frame();
    EXPECT_THAT(Answers(TakeSdkCalls()), IsEmpty());
}

TEST_F(NativeCallBackJvm, ASupportEventKeepsItsJavaObjectUntilTheMainThreadUsesIt) {
    std::vector<std::string> seen;
    auto proxy = std::make_shared<AIHelpCallback>([&](std::string_view text, const Java::JavaObject& object) {
        seen.push_back(std::string(text) + " " + object->CallText("toString").value_or("(null)"));
    });
    NativeCallBack::callbacks.Set("registerAiHelpAsyncEventListener", proxy);
    JavaBridgeUtils::invokeWithJavaObject("registerAiHelpAsyncEventListener", "MESSAGE_ARRIVAL",
                                          proxy->GetJavaObject());
    const std::array<Java::JavaValue, 2> event = {R"({"unread":2})", "ticket-7"};
    SdkDouble().CallStatic("aiHelpEvent", event);
    TakeSdkCalls();
    EXPECT_THAT(seen, IsEmpty());
    Frame();
    EXPECT_THAT(seen, ElementsAre(R"({"unread":2} ticket-7)"));
}

TEST_F(NativeCallBackJvm, JavaThreadsAnsweringWhileFramesRunLoseNothingAndKeepTheirOrder) {
    constexpr int kThreads = 4;
    constexpr int kCalls = 500;
    std::map<std::string, std::vector<int>> seen;
    auto proxy = std::make_shared<CertificationSetCallbackType>([&](std::string_view text) {
        if (text.starts_with('{')) return;  // the double's first answer
        const auto colon = text.find(':');
        seen[std::string(text.substr(0, colon))].push_back(std::stoi(std::string(text.substr(colon + 1))));
    });
    NativeCallBack::callbacks.Set("certificate", proxy);
    JavaBridgeUtils::invokeWithJavaObject("certificate", "{}", proxy->GetJavaObject());
    TakeSdkCalls();

    const std::array<Java::JavaValue, 2> storm = {std::to_string(kThreads), std::to_string(kCalls)};
    SdkDouble().CallStatic("answerCertificationFromThreads", storm);
    for (int frame = 0; frame < 20; ++frame) Frame();
    EXPECT_EQ(SdkDouble().CallStaticText("awaitAnswerThreads"), "true");
    Frame();

    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads));
    for (const auto& [thread, order] : seen) {
        SCOPED_TRACE(thread);
        ASSERT_EQ(order.size(), static_cast<std::size_t>(kCalls));
        for (int i = 0; i < kCalls; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(NativeCallBackJvm, ALoginReplyIsLoggedWithItsSecretsHidden) {
    const std::string record =
        R"({"token":"tk-Secret1","jwttoken":"jw-Secret2","userPwd":"pw-Secret3","authorCode":"ac-Secret4",)"
        R"("userId":"u-77","userName":"Ana"})";
    const std::string reply = nlohmann::ordered_json({{"code", 0}, {"error", ""}, {"result", record}}).dump();
    std::string received;
    NativeCallBack::loginResultCallback = [&](std::string_view text) { received = text; };
    const std::array<Java::JavaValue, 2> args = {"LoginResult", reply};
    SdkDouble().CallStatic("reply", args);
    TakeSdkCalls();
    Frame();

    EXPECT_EQ(received, reply);
    std::vector<std::string> lines;
    for (const std::string& line : logLines.Take()) {
        if (line.starts_with("LoginResult")) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], Not(HasSubstr("Secret")));
    EXPECT_THAT(lines[0], HasSubstr(R"(\"userId\":\"u-77\")"));
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
