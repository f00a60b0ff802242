/*
 * Plays the Java side through a fake bridge and checks how listener proxies carry its calls into
 * C++. Text and support listeners queue a call and run the callback on the main thread when Frames
 * runs. Deliveries differ: the handler runs inside Java's call, on the calling thread, and only
 * its answers wait for the frame. The tests therefore create a proxy, make calls, check what has
 * happened so far, run Frames and check again. Object lifetimes, masked log lines and refused
 * calls are covered along the way.
 */
#include "sdk/reply/AIHelpCallback.h"
#include "sdk/reply/CertificationInfoChangedCallbackType.h"
#include "sdk/reply/CertificationSetCallbackType.h"
#include "sdk/reply/DeliverListenerProxy.h"
#include "sdk/reply/ReCertificationSetCallbackType.h"

#include "framework/base/Exceptions.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "sdk/reply/ReceiverTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace EngineSdkConverter::SDK {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Used both to create the answer object and to pick out the calls made on it, so the two cannot
// drift apart.
constexpr const char* kAnswerType = "com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener$Callback";

// Installs the fake bridge as the current one for each test, on top of what the receiver fixture
// prepares.
class ListenerProxiesTest : public Testing::ReceiverFixture {
protected:
    void SetUp() override {
        ReceiverFixture::SetUp();
        Java::JavaBridge::SetCurrent(&java);
    }
    void TearDown() override {
        // The base is torn down while the bridge is still installed. The pointer is cleared
        // afterwards because java is a member and dies with the fixture.
        ReceiverFixture::TearDown();
        Java::JavaBridge::SetCurrent(nullptr);
    }

    // Java calling the proxy that was created last.
    bool JavaCalls(std::string_view method, std::vector<Java::JavaValue> args) {
        // Picks the proxy by its position, so GetJavaObject must have been called before, and
        // creating another proxy redirects later calls to that one.
        return java.CallProxy(java.ProxyCount() - 1, method, args);
    }

    // The calls Java received on the delivery's answer object.
    std::vector<std::vector<std::optional<std::string>>> Answers() {
        // Each answer is the method name followed by its arguments, with Java null as nullopt:
        // onCancel("E42", null) becomes {"onCancel", "E42", nullopt}. Calls on other classes are
        // left out.
        std::vector<std::vector<std::optional<std::string>>> answers;
        for (const auto& call : java.TakeCalls()) {
            if (call.className != kAnswerType) continue;
            auto& answer = answers.emplace_back(std::vector<std::optional<std::string>>{call.method});
            for (const auto& arg : call.args) answer.push_back(arg.Text() ? std::optional(*arg.Text()) : std::nullopt);
        }
        return answers;
    }

    Java::FakeJavaBridge java;
};

// The same, for the tests that call the proxies from threads of their own.
class ListenerProxiesThreads : public ListenerProxiesTest {};

// A call from a foreign thread must neither run the callback there nor run it early. All methods
// of a listener end in the same callback, so the text is the only thing that tells them apart.
TEST_F(ListenerProxiesThreads, TextListenersHandTheirCallsToTheMainThreadAtTheNextFrame) {
    struct Case {
        const char* name;
        std::shared_ptr<TextListenerProxy> proxy;
        const char* javaInterface;
        std::vector<const char*> methods;
    };
    const Case cases[] = {
        {"certification changed", std::make_shared<CertificationInfoChangedCallbackType>(),
         "com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface$SurveyInfoChanged", {"onSuccess"}},
        {"certification", std::make_shared<CertificationSetCallbackType>(),
         "com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface$Result", {"onSuccess", "onFail"}},
        {"certification again", std::make_shared<ReCertificationSetCallbackType>(),
         "com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface$Result", {"onSuccess", "onFail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called for its effect: it registers the proxy with the bridge, which makes it the one
        // JavaCalls reaches.
        c.proxy->GetJavaObject();
        EXPECT_EQ(java.ProxyInterface(java.ProxyCount() - 1), c.javaInterface);

        std::vector<std::string> texts;
        std::vector<std::thread::id> threads;
        std::thread sdk([&] {
            // Each method passes its own name as the text, so the received texts show which
            // methods arrived and in what order. The two-method listeners end with "onSuccess",
            // "onFail" and an empty text.
            for (const char* method : c.methods) JavaCalls(method, {method});
            JavaCalls(c.methods.front(), {nullptr});
        });
        // Joined before any check, so all calls are queued by then and nothing is shared with a
        // running thread.
        sdk.join();
        // Read on the main thread: a callback set after Java's call gets the text.
        c.proxy->callback = [&](std::string_view text) {
            texts.emplace_back(text);
            threads.push_back(std::this_thread::get_id());
        };
        EXPECT_THAT(texts, IsEmpty());
        Frames();
        std::vector<std::string> expected(c.methods.begin(), c.methods.end());
        expected.emplace_back();  // Java null
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(threads, std::vector<std::thread::id>(expected.size(), std::this_thread::get_id()));

        // A wrong method name or a missing argument is refused inside Java's call, without waiting
        // for a frame.
        EXPECT_THROW(JavaCalls("onCancel", {"x"}), Framework::ArgumentException);
        EXPECT_THROW(JavaCalls(c.methods.front(), {}), Framework::ArgumentException);
    }
}

// The callback is looked up when the queued call runs; with none set, the call ends quietly and
// nothing reaches the console.
TEST_F(ListenerProxiesTest, AnUnsetCallbackLetsTheQueuedCallPass) {
    auto proxy = std::make_shared<CertificationSetCallbackType>();
    proxy->GetJavaObject();
    JavaCalls("onFail", {"x"});
    Frames();
    EXPECT_THAT(console, IsEmpty());
}

TEST_F(ListenerProxiesTest, ADroppedProxyNoLongerAnswersJava) {
    auto proxy = std::make_shared<CertificationSetCallbackType>([](std::string_view) {});
    const Java::JavaObject object = proxy->GetJavaObject();
    // Asking again returns the same Java object, not a second proxy.
    EXPECT_EQ(proxy->GetJavaObject(), object);
    std::weak_ptr<TextListenerProxy> watch = proxy;
    JavaCalls("onSuccess", {"queued"});
    // Drops the test's only owning reference. The Java object kept in this test must not keep the
    // C++ proxy alive, which the check after the frame confirms.
    proxy.reset();
    EXPECT_FALSE(watch.expired());  // the queued call holds it
    Frames();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(JavaCalls("onSuccess", {"late"}));  // Java's object lives on, the call does nothing
    Frames();
}

TEST_F(ListenerProxiesTest, SupportEventsCarryTheirJavaObjectToTheMainThread) {
    std::vector<std::string> texts;
    std::vector<Java::JavaObject> objects;
    auto proxy = std::make_shared<AIHelpCallback>();
    proxy->GetJavaObject();
    EXPECT_EQ(java.ProxyInterface(0), "com.corvel.sdk.sdk_inter_layer.interfaces.RegisterAiHelpAsyncEventListener");

    Java::JavaObject extra = java.MakeObject("com.example.Extra");
    // Observes the object without owning it, so the test can tell whether something else still
    // holds it.
    const std::weak_ptr<Java::IJavaObject> watch = extra;
    JavaCalls("onEvent", {R"({"event":"MESSAGE_ARRIVAL","token":"tk-1"})", extra});
    JavaCalls("onEvent", {"{}", nullptr});
    // From here on the queued call has to keep the object alive until the main thread gets it.
    extra.reset();
    EXPECT_FALSE(watch.expired());
    // The log line is written during Java's call, before any frame, and with the token masked. The
    // callback further down still receives the full text.
    EXPECT_THAT(logLines.Take(), ElementsAre(R"(AIHelp event received: {"event":"MESSAGE_ARRIVAL","token":"***"})",
                                             "AIHelp event received: {}"));

    proxy->onAsyncEventReceivedCallback = [&](std::string_view text, const Java::JavaObject& object) {
        texts.emplace_back(text);
        // Copies the reference, so the object outlives the queued call and can still be compared
        // through watch.
        objects.push_back(object);
    };
    Frames();
    EXPECT_THAT(texts, ElementsAre(R"({"event":"MESSAGE_ARRIVAL","token":"tk-1"})", "{}"));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0], watch.lock());
    EXPECT_EQ(objects[1], nullptr);
    EXPECT_THROW(JavaCalls("onSuccess", {"x"}), Framework::ArgumentException);
}

// The handler decides at once on the SDK's thread, while confirm and cancel only queue their
// answers to Java.
TEST_F(ListenerProxiesThreads, DeliveriesCallTheHandlerAtOnceAndItsAnswersOnTheMainThread) {
    auto proxy = std::make_shared<DeliverListenerProxy>();
    proxy->GetJavaObject();
    EXPECT_EQ(java.ProxyInterface(0), "com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener");

    std::thread::id handlerThread;
    std::vector<std::string> params;
    // A static member, so one handler serves all deliveries and not just this proxy.
    NativeCallBack::setDeliverResultCallback = [&](std::string_view param, const ConfirmAction& confirm,
                                                   const CancelAction& cancel) {
        handlerThread = std::this_thread::get_id();
        params.emplace_back(param);
        if (param == "confirm twice") {
            // Repeated answers are not merged: two calls must reach Java as two onConfirm calls.
            confirm();
            confirm();
        } else {
            // Either argument of cancel may be none and must arrive as Java null in its own place.
            // The second message also checks text outside ASCII.
            cancel("E42", std::nullopt);
            cancel(std::nullopt, "no stock \xE2\x9C\x97");
        }
    };
    std::thread sdk([&] {
        JavaCalls("notifyDeliver", {"confirm twice", java.MakeObject(kAnswerType)});
        JavaCalls("notifyDeliver", {R"({"order":"o-1","password":"pw"})", java.MakeObject(kAnswerType)});
    });
    // Read before join, since a joined thread object no longer has the id of the thread it ran.
    const std::thread::id sdkThread = sdk.get_id();
    sdk.join();
    EXPECT_EQ(handlerThread, sdkThread);
    EXPECT_THAT(params, ElementsAre("confirm twice", R"({"order":"o-1","password":"pw"})"));
    // Only the logged copy has the password masked; the handler got it unchanged, as params shows.
    EXPECT_THAT(logLines.Take(),
                ElementsAre("Event received: confirm twice", R"(Event received: {"order":"o-1","password":"***"})"));
    EXPECT_THAT(Answers(), IsEmpty());

    Frames();
    using Answer = std::vector<std::optional<std::string>>;
    // Answers keep the order in which the handler gave them, across both deliveries.
    EXPECT_THAT(Answers(), ElementsAre(Answer{"onConfirm"}, Answer{"onConfirm"},
                                       Answer{"onCancel", "E42", std::nullopt},
                                       Answer{"onCancel", std::nullopt, "no stock \xE2\x9C\x97"}));
}

// Relies on the static handler being unset when the test starts. The error then comes out of
// Java's call itself, and the frame afterwards shows that no answer was queued.
TEST_F(ListenerProxiesTest, ADeliveryWithoutHandlerFailsBackToJava) {
    auto proxy = std::make_shared<DeliverListenerProxy>();
    proxy->GetJavaObject();
    EXPECT_THROW(JavaCalls("notifyDeliver", {"p", java.MakeObject(kAnswerType)}), Framework::InvalidOperationException);
    EXPECT_THROW(JavaCalls("onDeliver", {"p", nullptr}), Framework::ArgumentException);
    Frames();
    EXPECT_THAT(Answers(), IsEmpty());
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
