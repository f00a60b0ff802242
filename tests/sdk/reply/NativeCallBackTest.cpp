#include "sdk/reply/NativeCallBack.h"

#include "framework/base/Exceptions.h"
#include "framework/log/ILogHelper.h"
#include "framework/log/Log.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/scene/Scenes.h"
#include "sdk/reply/ReceiverTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace EngineSdkConverter::SDK {
namespace {

using Testing::kNamedReplies;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class NativeCallBackTest : public Testing::ReceiverFixture {
protected:
    void Reply(const std::string& method, const std::string& text) {
        Engine::SendMessage("NativeCallBack", method, text);
        Frames();
    }

    // Console lines of the given type since the test began.
    std::vector<std::string> ConsoleLines(Engine::LogType type) const {
        std::vector<std::string> lines;
        for (const auto& message : console)
            if (message.type == type) lines.push_back(message.condition);
        return lines;
    }
};

TEST_F(NativeCallBackTest, EveryNamedReplyReachesItsSlotWhichKeepsItsCallback) {
    struct Call {
        const TextCallback* slot;
        std::string text;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    for (const auto& reply : kNamedReplies) {
        TextCallback* slot = reply.slot;
        *slot = [slot, &calls](std::string_view text) { calls.push_back({slot, std::string(text)}); };
    }

    for (const auto& reply : kNamedReplies) {
        SCOPED_TRACE(reply.method);
        const std::string text = std::string("{\"result\":\"\",\"from\":\"") + reply.method + "\"}";
        for (int time = 0; time < 2; ++time) {
            Reply(reply.method, text);
            EXPECT_THAT(calls, ElementsAre(Call{reply.slot, text}));
            EXPECT_THAT(logLines.Take(), ElementsAre(reply.logPrefix + text));
            calls.clear();
        }
    }
    EXPECT_THAT(ConsoleLines(Engine::LogType::Warning), IsEmpty());
}

TEST_F(NativeCallBackTest, TheFourBindRepliesShareOneSlot) {
    std::vector<std::string> texts;
    NativeCallBack::bindCallback = [&](std::string_view text) { texts.emplace_back(text); };
    for (const char* method : {"onGetSnsInfoFail", "onCheckSnsInfoFail", "onBindSnsInfoFail", "onBindSucc"})
        Engine::SendMessage("NativeCallBack", method, method);
    Frames();
    EXPECT_THAT(texts, ElementsAre("onGetSnsInfoFail", "onCheckSnsInfoFail", "onBindSnsInfoFail", "onBindSucc"));
}

TEST_F(NativeCallBackTest, AReplyToAnEmptySlotOnlyLogs) {
    for (const auto& reply : kNamedReplies) Engine::SendMessage("NativeCallBack", reply.method, "{}");
    Frames();
    std::vector<std::string> expected;
    for (const auto& reply : kNamedReplies) expected.push_back(std::string(reply.logPrefix) + "{}");
    EXPECT_EQ(logLines.Take(), expected);
    for (const auto& message : console) EXPECT_EQ(message.type, Engine::LogType::Log) << message.condition;
}

// A framework sink that writes to the console, as the engine's console sink does.
class ConsoleSink final : public Framework::ILogHelper {
public:
    void Log(Framework::LogLevel, std::string_view message) override { Engine::Console::Log(message); }
    void LogException(const std::exception& exception) override { Engine::Console::LogException(exception); }
    void InitDone() override {}
    void Destroy() override {}
};

// Replies are written to the engine console itself: once, however
// many framework sinks there are, and also while there are none (before
// start-up, between a restart's Log.Destroy and the next start).
TEST_F(NativeCallBackTest, RepliesReachTheConsoleOnceWithAnyFrameworkSinks) {
    const auto count = [this](const std::string& line) {
        return std::count_if(console.begin(), console.end(), [&](const Message& m) { return m.condition == line; });
    };
    for (const int sinks : {0, 1, 2}) {
        SCOPED_TRACE(sinks);
        Framework::Log::Destroy();
        for (int i = 0; i < sinks; ++i) Framework::Log::AddLogHelper(std::make_shared<ConsoleSink>());
        console.clear();
        Reply("PayResult", "paid");
        Reply("onNativeCallback", "Nobody;x");
        EXPECT_EQ(count("PayResult------>in! result=paid"), 1);
        EXPECT_EQ(count("onNativeCallback------>in! result=Nobody;x"), 1);
    }
}

TEST_F(NativeCallBackTest, ACallbackMayReplaceItsOwnSlot) {
    std::vector<std::string> texts;
    NativeCallBack::payResultCallback = [&](std::string_view text) {
        NativeCallBack::payResultCallback = nullptr;
        texts.emplace_back(text);  // runs on the copy taken before the call
    };
    Reply("PayResult", "first");
    Reply("PayResult", "second");
    EXPECT_THAT(texts, ElementsAre("first"));
}

TEST_F(NativeCallBackTest, NothingButTheRepliesIsCallableByName) {
    for (const char* method : {"Update", "Awake", "Put", "Enqueue", "getMethodFromResult", "initResultCallback",
                               "actionMap", "checkResult", "initresult"}) {
        Engine::SendMessage("NativeCallBack", method, "x");
    }
    Frames();
    EXPECT_EQ(ConsoleLines(Engine::LogType::Warning).size(), 9u);
    EXPECT_EQ(logLines.Take().size(), 9u);
}

TEST_F(NativeCallBackTest, SecretsAreLoggedMaskedWhileCallbacksGetTheOriginal) {
    // The login record travels as JSON text inside the reply's "result".
    const std::string record =
        R"({"token":"tk-Secret1","jwttoken":"jw-Secret2","userPwd":"pw-Secret3","authorCode":"ac-Secret4",)"
        R"("authInfo":"ai-Secret5","usercode":"uc-Secret6","userId":"u-77","changePwdCount":2,"code":0})";
    const std::string reply = nlohmann::json({{"code", 0}, {"error", ""}, {"result", record}}).dump();
    std::string received;
    NativeCallBack::loginResultCallback = [&](std::string_view text) { received = text; };
    Reply("LoginResult", reply);
    NativeCallBack::Put("Bind", [](std::string_view) {});
    Reply("onNativeCallback", "Bind;" + reply);

    EXPECT_EQ(received, reply);
    const std::vector<std::string> lines = logLines.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("LoginResult------>in! result={"));
    EXPECT_THAT(lines[1], HasSubstr("onNativeCallback------>in! result=Bind;{"));
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_THAT(line, Not(HasSubstr("Secret")));
        EXPECT_THAT(line, HasSubstr("u-77"));
        EXPECT_THAT(line, HasSubstr("changePwdCount"));
    }
}

TEST_F(NativeCallBackTest, GenericRepliesAnswerTheOneShotCallbackOfTheirMethod) {
    struct Case {
        const char* name;
        const char* key;
        std::string reply;
        std::vector<std::string> calls;
        bool throws;
        bool entryRemains;
    };
    const Case cases[] = {
        {"answers once", "Bind", R"(Bind;{"error":""})", {R"({"error":""})"}, false, false},
        {"further semicolons are data", "Bind", "Bind;a;b;;c", {"a;b;;c"}, false, false},
        {"nothing after the semicolon", "SetConfig", "SetConfig;", {""}, false, false},
        {"an empty method name", "", ";x", {"x"}, false, false},
        {"unknown method dropped", "Bind", "Check;x", {}, false, true},
        {"methods compare exactly", "Bind", "bind;x", {}, false, true},
        {"no semicolon", "Bind", "Bind", {}, true, true},
        {"empty text", "Bind", "", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        NativeCallBack::Put(c.key, [&](std::string_view data) { calls.emplace_back(data); });
        if (c.throws) {
            EXPECT_THROW(receiver->onNativeCallback(c.reply), Framework::ArgumentOutOfRangeException);
        } else {
            receiver->onNativeCallback(c.reply);
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_THAT(logLines.Take(), ElementsAre("onNativeCallback------>in! result=" + c.reply));

        calls.clear();
        receiver->onNativeCallback(std::string(c.key) + ";again");
        EXPECT_EQ(calls, c.entryRemains ? std::vector<std::string>{"again"} : std::vector<std::string>{});
        logLines.Take();
    }
}

TEST_F(NativeCallBackTest, AThrowingOneShotCallbackStaysRegistered) {
    int calls = 0;
    NativeCallBack::Put("Check", [&](std::string_view data) {
        ++calls;
        if (data == "fail") throw Framework::InvalidOperationException("check failed");
    });
    Reply("onNativeCallback", "Check;fail");
    const auto exceptions = ConsoleLines(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0], HasSubstr("check failed"));

    receiver->onNativeCallback("Check;ok");
    receiver->onNativeCallback("Check;ok");
    EXPECT_EQ(calls, 2);
}

TEST_F(NativeCallBackTest, AReplyWithoutSemicolonIsReportedByTheEngine) {
    Reply("onNativeCallback", "Bind");
    const auto exceptions = ConsoleLines(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0], HasSubstr("System.ArgumentOutOfRangeException"));
}

TEST_F(NativeCallBackTest, ACallbackThatRegistersItsKeyAgainKeepsTheNewRegistration) {
    std::vector<std::string> calls;
    NativeCallBack::Put("Bind", [&](std::string_view data) {
        calls.push_back("first:" + std::string(data));
        NativeCallBack::Put("Bind", [&](std::string_view retry) { calls.push_back("retry:" + std::string(retry)); });
    });
    receiver->onNativeCallback("Bind;1");
    receiver->onNativeCallback("Bind;2");
    receiver->onNativeCallback("Bind;3");
    EXPECT_THAT(calls, ElementsAre("first:1", "retry:2"));
}

TEST_F(NativeCallBackTest, PutReplacesAnEarlierCallbackOfTheSameKey) {
    std::vector<std::string> calls;
    NativeCallBack::Put("Bind", [&](std::string_view) { calls.push_back("first"); });
    NativeCallBack::Put("Bind", [&](std::string_view) { calls.push_back("second"); });
    NativeCallBack::Put("Check", nullptr);
    receiver->onNativeCallback("Bind;x");
    receiver->onNativeCallback("Check;x");  // an entry without callback is consumed quietly
    receiver->onNativeCallback("Bind;x");
    EXPECT_THAT(calls, ElementsAre("second"));
}

TEST_F(NativeCallBackTest, QueuedActionsRunAtTheNextFrameInOrder) {
    std::vector<std::string> ran;
    NativeCallBack::Enqueue(nullptr);
    NativeCallBack::Enqueue([&] { ran.push_back("a"); });
    NativeCallBack::Enqueue([&] {
        ran.push_back("b");
        NativeCallBack::Enqueue([&] { ran.push_back("queued by b"); });
    });
    NativeCallBack::Enqueue([&] { ran.push_back("c"); });
    EXPECT_THAT(ran, IsEmpty());
    Frames();
    EXPECT_THAT(ran, ElementsAre("a", "b", "c", "queued by b"));
    Frames();
    EXPECT_EQ(ran.size(), 4u);
    EXPECT_THAT(console, IsEmpty());
}

TEST_F(NativeCallBackTest, AFailingActionEndsTheDrainAndTheRestRunNextFrame) {
    std::vector<std::string> ran;
    NativeCallBack::Enqueue([&] { ran.push_back("a"); });
    NativeCallBack::Enqueue([&] {
        NativeCallBack::Enqueue([&] { ran.push_back("queued while failing"); });
        throw Framework::InvalidOperationException("action failed");
    });
    NativeCallBack::Enqueue([&] { ran.push_back("c"); });
    NativeCallBack::Enqueue([&] { ran.push_back("d"); });

    Frames();
    EXPECT_THAT(ran, ElementsAre("a"));
    const auto exceptions = ConsoleLines(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0], HasSubstr("action failed"));

    Frames();
    EXPECT_THAT(ran, ElementsAre("a", "c", "d", "queued while failing"));
}

TEST_F(NativeCallBackTest, TheReceiverSurvivesSceneLoads) {
    Engine::Scenes::AddSource([](std::string_view) { return std::optional<std::string>(R"({"objects": []})"); });
    Frames();
    EXPECT_EQ(receiver->GetSceneObject().GetScene().Name(), "KeptObjects");
    Engine::Scenes::LoadScene("Next");
    Frames(2);
    ASSERT_NE(Engine::SceneObject::Find("NativeCallBack"), nullptr);
    std::string received;
    NativeCallBack::initResultCallback = [&](std::string_view text) { received = text; };
    Reply("InitResult", "after the load");
    EXPECT_EQ(received, "after the load");
}

class NativeCallBackThreads : public Testing::ReceiverFixture {};

TEST_F(NativeCallBackThreads, ThreadsEnqueueingWhileFramesRunLoseNothingAndKeepTheirOrder) {
    constexpr int kThreads = 6;
    constexpr int kPerThread = 2000;
    std::map<int, std::vector<int>> seen;  // main thread only
    std::atomic<bool> offMain{false};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                NativeCallBack::Enqueue([&, t, i] {
                    if (!Engine::IsMainThread()) offMain = true;
                    seen[t].push_back(i);
                });
            }
            ++finished;
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (finished < kThreads && std::chrono::steady_clock::now() < deadline) Frames();
    for (auto& thread : threads) thread.join();
    Frames();

    EXPECT_FALSE(offMain);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads));
    for (const auto& [thread, order] : seen) {
        SCOPED_TRACE(thread);
        ASSERT_EQ(order.size(), static_cast<std::size_t>(kPerThread));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    }
}

TEST_F(NativeCallBackThreads, ARunningActionNeverHoldsUpAnotherThreadsEnqueue) {
    bool enqueuedMeanwhile = false;
    bool ranInTheSameFrame = false;
    std::thread other;
    NativeCallBack::Enqueue([&] {
        std::promise<void> enqueued;
        std::future<void> done = enqueued.get_future();
        other = std::thread([&ranInTheSameFrame, enqueued = std::move(enqueued)]() mutable {
            NativeCallBack::Enqueue([&ranInTheSameFrame] { ranInTheSameFrame = true; });
            enqueued.set_value();
        });
        enqueuedMeanwhile = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    Frames();
    const bool sameFrame = ranInTheSameFrame;
    other.join();
    Frames();  // what a held-up thread queued late
    EXPECT_TRUE(enqueuedMeanwhile);
    EXPECT_TRUE(sameFrame);
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
