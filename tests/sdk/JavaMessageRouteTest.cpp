/*
 * Drives SDK calls through the JVM bridge and checks on which thread, and in which frame, their
 * replies reach engine code. Text replies go from the SDK double through the receiver that
 * JavaMessageRoute::Connect installs to a ReplyProbe component, which notes the text and the
 * thread. Proxy calls take another path: the handler runs off the main thread and itself posts the
 * follow-up work. In both cases nothing reaches the main thread until Frame() runs the engine, so
 * the tests check the state before and after that call.
 */
#include "sdk/JavaMessageRoute.h"

#include "framework/log/Log.h"
#include "framework/base/Clock.h"
#include "framework/base/Type.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/object/SceneObject.h"
#include "sdk/JavaBridgeUtils.h"
#include "support/java/JvmEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace EngineSdkConverter::SDK {
namespace {

using TestSupport::SdkCall;
using ::testing::ElementsAre;

// Stands where the reply receiver will: an object "NativeCallBack" whose
// component takes replies by method name.
class ReplyProbe : public Engine::Behaviour {
public:
    // Static, so a test can read the replies without a pointer to the component. They outlive each
    // test for the same reason, and SetUp has to clear them.
    static inline std::vector<std::string> replies;
    static inline std::vector<std::thread::id> threads;

    static void Register() {
        Framework::RegisterType<ReplyProbe, Engine::Behaviour>("Test.ReplyProbe")
            .AddTextMethod("InitResult", [](Framework::Object& self, std::string_view text) {
                static_cast<ReplyProbe&>(self).Record("InitResult", text);
            })
            .AddTextMethod("onNativeCallback", [](Framework::Object& self, std::string_view text) {
                static_cast<ReplyProbe&>(self).Record("onNativeCallback", text);
            });
    }

private:
    // Pushes to both vectors, so the entry at index i of threads belongs to the reply at index i.
    void Record(std::string_view method, std::string_view text) {
        replies.push_back(std::string(method) + "(" + std::string(text) + ")");
        threads.push_back(std::this_thread::get_id());
    }
};

class JavaMessageRouteJvm : public TestSupport::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        Engine::RegisterEngineTypes();
        ReplyProbe::Register();
        Engine::Console::SetEcho(false);
        Engine::Reset();
        ReplyProbe::replies.clear();
        ReplyProbe::threads.clear();
        JavaMessageRoute::Connect(Bridge());
    }
    void TearDown() override {
        // The receiver is taken off before the engine is reset, so a late reply is not routed into
        // an engine that is being cleared.
        Bridge().SetMessageReceiver(nullptr);
        Engine::Reset();
        Engine::Console::SetEcho(true);
        JvmTest::TearDown();
    }

    void Frame() {
        clock.Advance(std::chrono::milliseconds(33));
        Engine::RunFrame();
    }

    Framework::ManualClock clock;
    // Declared after clock, so it is destroyed first and the installed clock never refers to a
    // dead object.
    Framework::ScopedClock installed{clock};
};

TEST_F(JavaMessageRouteJvm, SdkRepliesArriveOnTheMainThreadAtTheNextFrame) {
    Engine::SceneObject::Create("NativeCallBack").AddComponent<ReplyProbe>();
    JavaBridgeUtils::invokeWithAll("init", "{}", "InitResult");
    JavaBridgeUtils::invokeWithTwoCallback("check", "phoneCode", "Check");
    TakeSdkCalls();  // the SDK thread has sent both replies
    EXPECT_TRUE(ReplyProbe::replies.empty());

    Frame();
    const std::string success = R"({"code":0,"error":"","result":""})";
    // The two-callback form puts its tag and a semicolon before the reply, giving "Check;{...}",
    // while invokeWithAll delivers the bare JSON to the named method.
    EXPECT_THAT(ReplyProbe::replies, ElementsAre("InitResult(" + success + ")", "onNativeCallback(Check;" + success + ")"));
    EXPECT_THAT(ReplyProbe::threads, ElementsAre(std::this_thread::get_id(), std::this_thread::get_id()));
}

TEST_F(JavaMessageRouteJvm, ProxyAnswersRunThroughTheMainThreadQueue) {
    std::thread::id handlerThread;
    // Held here as the reply receiver holds its proxies.
    const Java::JavaObject listener =
        Bridge().CreateProxy("com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener",
                             [&](std::string_view, std::span<const Java::JavaValue> args) {
                                 handlerThread = std::this_thread::get_id();
                                 Java::JavaObject callback = *args[1].Object();
                                 // Captures the Java object by value, because the posted task runs
                                 // in a later frame, when the handler's locals and arguments are
                                 // gone.
                                 Engine::PostToMainThread([callback] { callback->Call("onConfirm"); });
                             });
    JavaBridgeUtils::invokeWithJavaObject("setLocalDeliverListener", listener);
    const std::array<Java::JavaValue, 1> param = {"order-7"};
    SdkDouble().CallStatic("deliver", param);
    EXPECT_THAT(TakeSdkCalls(), ElementsAre(SdkCall{"setLocalDeliverListener",
                                                    "proxy:com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener"},
                                            SdkCall{"notifyDeliver.returned", "order-7"}));
    // A default id stands for no thread, so this check fails if the handler did not run. Without
    // it the next check would pass on an untouched variable.
    EXPECT_NE(handlerThread, std::thread::id());
    EXPECT_NE(handlerThread, std::this_thread::get_id());

    Frame();
    // The confirmation shows up only after the frame, and its third element says "main".
    EXPECT_THAT(TakeSdkCalls(), ElementsAre(SdkCall{"onConfirm", "order-7", "main"}));
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
