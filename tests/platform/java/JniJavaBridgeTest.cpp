/*
 * Runs the JNI bridge against a real JVM and a Java double of the SDK that logs what it was called
 * with. Most tests make a call through Sdk() or SdkDouble(), then compare the log from
 * TakeSdkCalls() with the texts, nulls and thread names Java should have seen. Calls in the other
 * direction go through proxies or the message receiver and arrive on Java threads, so the state
 * they share with the test is guarded by a mutex or handed over through MainQueue. The JVM is
 * shared by the whole process, so a test must leave no listener, receiver or pending exception
 * that could disturb the next.
 */
#include "platform/java/JniJavaBridge.h"

#include "framework/base/Exceptions.h"
#include "platform/java/JavaException.h"
#include "support/java/JvmEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <nlohmann/json.hpp>

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Java {
namespace {

using TestSupport::JvmTest;
using TestSupport::SdkCall;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kSdkClass = "com.corvel.sdk.sdk_inter_layer_engine.EngineInterface";
constexpr const char* kDeliverListener = "com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener";
constexpr const char* kCertificationResult = "com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface$Result";

// Emoji (outside the basic plane), an embedded NUL and CJK: what JNI's
// modified UTF-8 would corrupt.
const std::string kAwkwardText = std::string("a\xF0\x9F\x98\x80") + '\0' + "\xE4\xB8\xAD\xE6\x96\x87z";

// Stands in for the engine's main-thread queue: work from Java threads waits
// here until the test thread drains it.
class MainQueue {
public:
    // Callable from any thread. The work is only stored here; it runs on whichever thread calls
    // Drain().
    void Post(std::function<void()> work) {
        std::lock_guard lock(mMutex);
        mWork.push_back(std::move(work));
    }
    // Runs work in the order it was posted and returns once the queue is found empty, so work
    // posted by a running item is also done before it returns.
    void Drain() {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(mMutex);
                if (mWork.empty()) return;
                work = std::move(mWork.front());
                mWork.pop_front();
            }
            // Runs with the lock released. The mutex is not recursive, so an item that posts more
            // work would otherwise deadlock on it.
            work();
        }
    }

private:
    std::mutex mMutex;
    std::deque<std::function<void()>> mWork;
};

class JniJavaBridgeJvm : public JvmTest {
protected:
    IJavaClass& Sdk() {
        // Looked up on first use and then kept for the rest of the test, so later calls go through
        // the same class handle.
        if (!mSdk) mSdk = Bridge().FindClass(kSdkClass);
        return *mSdk;
    }

    std::shared_ptr<IJavaClass> mSdk;
};

TEST_F(JniJavaBridgeJvm, StaticCallsPassTextsAndNullsAsJavaSeesThem) {
    // Each row pairs the arguments given in C++ with the log entry Java should produce. A nullptr
    // has to arrive as a real null, logged as nullopt, while the text "null" has to stay a
    // four-letter text.
    struct Case {
        const char* method;
        std::vector<JavaValue> args;
        SdkCall expected;
    };
    const Case cases[] = {
        {"requestNotificationPermission", {}, {"requestNotificationPermission"}},
        {"updateServerUrl", {"https://127.0.0.1/x?a=1&b=2"}, {"updateServerUrl", "https://127.0.0.1/x?a=1&b=2"}},
        {"updateServerUrl", {nullptr}, {"updateServerUrl", std::nullopt}},
        {"updateServerUrl", {"null"}, {"updateServerUrl", "null"}},
        {"updateServerUrl", {""}, {"updateServerUrl", ""}},
        {"appsFlyerEventReport", {"level_up", "{\"a\":\"1\"}"}, {"appsFlyerEventReport", "level_up", "{\"a\":\"1\"}"}},
        {"gaEventTrack", {"track", nullptr, "{}"}, {"gaEventTrack", "track", std::nullopt, "{}"}},
        {"updateServerUrl", {kAwkwardText}, {"updateServerUrl", kAwkwardText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Sdk().CallStatic(c.method, c.args);
        // Exactly one entry is expected per round, which works because taking the log also empties
        // it; entries from earlier rows would fail the match.
        EXPECT_THAT(TakeSdkCalls(), ElementsAre(c.expected));
    }

    const std::array<JavaValue, 3> report = {"System.InvalidOperationException", "bad state", "at Game.Tick()"};
    Bridge().FindClass("com.corvel.gamecenter.android.third.FirebaseExceptionHandler")->CallStatic("handleException", report);
    EXPECT_THAT(TakeSdkCalls(), ElementsAre(SdkCall{"FirebaseExceptionHandler.handleException",
                                                    "System.InvalidOperationException", "bad state", "at Game.Tick()"}));
}

TEST_F(JniJavaBridgeJvm, TextsKeepEveryCodePointBothWays) {
    const std::array<JavaValue, 1> text = {kAwkwardText};
    // Java lists the code points in hex. The emoji must appear once as 1f600, although Java stores
    // it as two UTF-16 units, and the 0 shows that the text was not cut at the embedded NUL.
    EXPECT_EQ(SdkDouble().CallStaticText("codePoints", text), "61,1f600,0,4e2d,6587,7a");

    // The key has no value, so Java hands the default straight back. One call therefore tests the
    // conversion into Java and the one out of it.
    const std::array<JavaValue, 2> keyAndDefault = {"unset", kAwkwardText};
    EXPECT_EQ(Sdk().CallStaticText("getCustomKeyValue", keyAndDefault), kAwkwardText);
}

TEST_F(JniJavaBridgeJvm, TextResultsDistinguishNullFromEmpty) {
    EXPECT_EQ(Sdk().CallStaticText("getCertificationInfo"), std::nullopt);

    const std::array<JavaValue, 1> empty = {""};
    SdkDouble().CallStatic("setCertificationInfo", empty);
    EXPECT_EQ(Sdk().CallStaticText("getCertificationInfo"), "");

    // The key is unset again, so the null default itself is the result, and it must come back as
    // nullopt rather than as a text.
    const std::array<JavaValue, 2> nullDefault = {"unset", nullptr};
    EXPECT_EQ(Sdk().CallStaticText("getCustomKeyValue", nullDefault), std::nullopt);
}

TEST_F(JniJavaBridgeJvm, JavaFailuresBecomeJavaExceptions) {
    const std::array<JavaValue, 2> failure = {"updateServerUrl", "refused \xE2\x9C\x93 \xF0\x9F\x98\x80"};
    // Arms a single failure for the next updateServerUrl call, which is why "thrown by the method"
    // has to be the first case below.
    SdkDouble().CallStatic("failNext", failure);

    // The cases cover a throw from Java code, failed method lookups, failed class lookups and
    // refused proxies. All must surface as the same C++ exception type, carrying the Java class
    // name and message.
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* javaClass;
        const char* messagePart;
    };
    const std::array<JavaValue, 1> one = {"x"};
    const std::array<JavaValue, 2> two = {"x", "y"};
    // A method is found by its name together with its argument and return types, so a wrong count
    // or a text result asked of a void method ends in NoSuchMethodError, just like an unknown
    // name. For a missing class, FindClass reports the slashed JNI name and CreateProxy the dotted
    // one.
    const Case cases[] = {
        {"thrown by the method", [&] { Sdk().CallStatic("updateServerUrl", one); },
         "java.lang.IllegalStateException", "refused \xE2\x9C\x93 \xF0\x9F\x98\x80"},
        {"no such method", [&] { Sdk().CallStatic("noSuchMethod"); }, "java.lang.NoSuchMethodError", "noSuchMethod"},
        {"wrong argument count", [&] { Sdk().CallStatic("updateServerUrl", two); }, "java.lang.NoSuchMethodError",
         "updateServerUrl"},
        {"void method called for text", [&] { Sdk().CallStaticText("updateServerUrl", one); },
         "java.lang.NoSuchMethodError", "updateServerUrl"},
        {"no such class", [&] { Bridge().FindClass("com.corvel.NoSuchClass"); }, "java.lang.NoClassDefFoundError",
         "com/corvel/NoSuchClass"},
        {"proxy of no such interface", [&] { Bridge().CreateProxy("com.corvel.NoSuchListener", [](auto, auto) {}); },
         "java.lang.ClassNotFoundException", "com.corvel.NoSuchListener"},
        {"proxy of a class", [&] { Bridge().CreateProxy("java.lang.String", [](auto, auto) {}); },
         "java.lang.IllegalArgumentException", "java.lang.String is not an interface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.JavaClassName(), c.javaClass);
            ASSERT_TRUE(e.JavaMessage().has_value());
            EXPECT_THAT(*e.JavaMessage(), HasSubstr(c.messagePart));
            // what() joins both parts, as in "java.lang.IllegalArgumentException: java.lang.String
            // is not an interface".
            EXPECT_EQ(std::string(e.what()), e.JavaClassName() + ": " + *e.JavaMessage());
        }
    }
    // Nothing stays pending: the bridge still works.
    Sdk().CallStatic("requestNotificationPermission");
    // The armed call was logged before it threw, so "x" is present once. The calls with a wrong
    // signature never reached a Java method and left no entry.
    EXPECT_THAT(TakeSdkCalls(), ElementsAre(SdkCall{"updateServerUrl", "x"}, SdkCall{"requestNotificationPermission"}));
}

TEST_F(JniJavaBridgeJvm, ManyCallsHoldNoLocalReferences) {
    const std::array<JavaValue, 2> args = {"key", "default"};
    // JNI frees local references when a native method returns to Java. This thread entered from
    // C++ and has no such return, so a single reference leaked per call would pile up to 100000
    // here.
    for (int i = 0; i < 100000; ++i) {
        ASSERT_EQ(SdkDouble().CallStaticText("customKeyValue", args), "default");
    }
    const std::array<JavaValue, 1> url = {"u"};
    // The same check for calls without a result, where the argument text is the reference that
    // could leak. Fewer rounds suffice because each one also adds a log entry.
    for (int i = 0; i < 1000; ++i) Sdk().CallStatic("updateServerUrl", url);
    EXPECT_EQ(TakeSdkCalls().size(), 1000u);
    // The fixture fails the test on any capacity warning of -Xcheck:jni.
}

TEST_F(JniJavaBridgeJvm, ProxyCalledOnAJavaThreadAnswersOnTheMainThread) {
    MainQueue mainQueue;
    std::mutex mutex;
    std::vector<std::string> seen;
    std::thread::id handlerThread;
    // The handler runs on a Java thread while the test thread may be reading, hence the lock
    // around `seen` and `handlerThread`. It captures the test's locals by reference, so they must
    // outlive any call Java can still make.
    JavaObject listener = Bridge().CreateProxy(kDeliverListener, [&](std::string_view method, std::span<const JavaValue> args) {
        {
            std::lock_guard lock(mutex);
            handlerThread = std::this_thread::get_id();
            seen.push_back(std::string(method) + "(" + *args[0].Text() + ", " + (*args[1].Object())->TypeName() + ")");
        }
        // Copied out of the arguments, because the span is only good during this call while the
        // posted work runs much later. The copy inside each lambda keeps the Java callback alive
        // until then.
        const JavaObject callback = *args[1].Object();
        mainQueue.Post([callback] { callback->Call("onConfirm"); });
        // The array is captured by value for the same reason: it is a local of the handler and is
        // gone when the queue is drained.
        const std::array<JavaValue, 2> cancel = {"7", kAwkwardText};
        mainQueue.Post([callback, cancel] { callback->Call("onCancel", cancel); });
    });
    EXPECT_EQ(listener->TypeName(), kDeliverListener);
    const std::array<JavaValue, 1> proxyArg = {listener};
    Sdk().CallStatic("setLocalDeliverListener", proxyArg);

    const std::array<JavaValue, 1> param = {"order-1"};
    SdkDouble().CallStatic("deliver", param);
    // At this point notifyDeliver has returned to Java and neither answer is in the log, which
    // shows that the handler queued them instead of calling back at once.
    EXPECT_THAT(TakeSdkCalls(), ElementsAre(SdkCall{"setLocalDeliverListener", std::string("proxy:") + kDeliverListener},
                                            SdkCall{"notifyDeliver.returned", "order-1"}));
    {
        std::lock_guard lock(mutex);
        EXPECT_THAT(seen, ElementsAre("notifyDeliver(order-1, com.corvel.sdkdouble.SdkDouble$DeliverCallback)"));
        EXPECT_NE(handlerThread, std::this_thread::get_id());
    }

    // Both answers now run on the test thread in the order they were posted. Java logs the name of
    // the calling thread, so "main" at the end of each entry confirms the switch.
    mainQueue.Drain();
    EXPECT_THAT(TakeSdkCalls(), ElementsAre(SdkCall{"onConfirm", "order-1", "main"},
                                            SdkCall{"onCancel", "order-1", "7", kAwkwardText, "main"}));
}

TEST_F(JniJavaBridgeJvm, ProxiesAnswerObjectMethodsInJava) {
    int handled = 0;
    JavaObject listener = Bridge().CreateProxy(kDeliverListener, [&](auto, auto) { ++handled; });
    const std::array<JavaValue, 1> proxyArg = {listener};
    Sdk().CallStatic("setLocalDeliverListener", proxyArg);

    // The Java side calls toString, equals and hashCode on the registered listener and returns the
    // answers as JSON. Java's dynamic proxies pass these three to the invocation handler as well,
    // so the bridge must answer them itself.
    const auto probe = nlohmann::json::parse(SdkDouble().CallStaticText("probeDeliverListener").value());
    EXPECT_THAT(probe["toString"].get<std::string>(), HasSubstr(kDeliverListener));
    EXPECT_TRUE(probe["equalsSelf"].get<bool>());
    EXPECT_FALSE(probe["equalsOther"].get<bool>());
    EXPECT_TRUE(probe["hashIsIdentity"].get<bool>());
    EXPECT_TRUE(probe["isProxy"].get<bool>());
    // None of the probes may reach the C++ handler, which knows only the methods of the listener
    // interface.
    EXPECT_EQ(handled, 0);
}

TEST_F(JniJavaBridgeJvm, ADroppedProxyIgnoresLateCalls) {
    int handled = 0;
    {
        // This array holds the only C++ reference to the proxy. Leaving the block drops it, while
        // the Java side still has the listener registered.
        const std::array<JavaValue, 1> proxyArg = {Bridge().CreateProxy(kDeliverListener, [&](auto, auto) { ++handled; })};
        Sdk().CallStatic("setLocalDeliverListener", proxyArg);
    }

    const std::array<JavaValue, 1> param = {"late"};
    SdkDouble().CallStatic("deliver", param);
    const std::vector<SdkCall> calls = TakeSdkCalls();
    // One entry comes from the registration and one from the delivery. The second shows that the
    // late call returned normally to Java, although the handler was not run.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], (SdkCall{"notifyDeliver.returned", "late"}));
    EXPECT_EQ(handled, 0);
}

TEST_F(JniJavaBridgeJvm, AFailingHandlerRaisesToTheJavaCaller) {
    JavaObject result = Bridge().CreateProxy(kCertificationResult, [](std::string_view method, auto) {
        // A C++ exception must not unwind through Java frames. The bridge has to catch it and
        // raise a Java one in its place, which the caller can handle like any other.
        throw Framework::InvalidOperationException("no listener for " + std::string(method));
    });
    const std::array<JavaValue, 2> args = {"{}", result};
    Sdk().CallStatic("certificate", args);
    const std::vector<SdkCall> calls = TakeSdkCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (SdkCall{"certificate", "{}", std::string("proxy:") + kCertificationResult}));
    // The Java caller catches a RuntimeException whose message is the C++ text. The method name in
    // it comes from the call Java attempted, onSuccess.
    EXPECT_EQ(calls[1], (SdkCall{"certification.failed", "java.lang.RuntimeException", "no listener for onSuccess"}));
}

TEST_F(JniJavaBridgeJvm, JavaMessagesReachTheReceiverFromTheSdkThread) {
    struct Message {
        std::string object, method, text;
        std::thread::id thread;
    };
    std::mutex mutex;
    std::vector<Message> messages;
    // The views are copied into strings before the receiver returns, since the messages are read
    // much later and from another thread.
    Bridge().SetMessageReceiver([&](std::string_view object, std::string_view method, std::string_view text) {
        std::lock_guard lock(mutex);
        messages.push_back({std::string(object), std::string(method), std::string(text), std::this_thread::get_id()});
    });

    const std::array<JavaValue, 2> init = {"{}", "InitResult"};
    Sdk().CallStatic("init", init);
    const std::array<JavaValue, 2> check = {"phone", "Check"};
    Sdk().CallStatic("check", check);
    // The log is not looked at. Both messages come from another thread and have to be in before
    // the receiver is taken away below.
    TakeSdkCalls();
    Bridge().SetMessageReceiver(nullptr);
    // With no receiver set, this third message must be dropped without harm; the count of two
    // below would show it otherwise.
    Sdk().CallStatic("init", init);
    TakeSdkCalls();

    std::lock_guard lock(mutex);
    ASSERT_EQ(messages.size(), 2u);
    const std::string success = "{\"code\":0,\"error\":\"\",\"result\":\"\"}";
    EXPECT_EQ(messages[0].object, "NativeCallBack");
    EXPECT_EQ(messages[0].method, "InitResult");
    EXPECT_EQ(messages[0].text, success);
    EXPECT_EQ(messages[1].method, "onNativeCallback");
    // The two calls deliver in different shapes: init names its callback as the method, while
    // check uses a fixed method and puts the callback name before the result, as in "Check;{...}".
    EXPECT_EQ(messages[1].text, "Check;" + success);
    EXPECT_NE(messages[0].thread, std::this_thread::get_id());
}

TEST_F(JniJavaBridgeJvm, CallsWorkFromThreadsOfOurOwn) {
    std::optional<std::string> viaCallAttach;
    std::optional<std::string> viaScopedAttach;
    bool attachedHere = false;
    std::thread worker([&] {
        const std::array<JavaValue, 2> args = {"k", "from a worker"};
        // This thread is unknown to the JVM, so the call has to attach it by itself.
        viaCallAttach = Sdk().CallStaticText("getCustomKeyValue", args);
        const ThreadAttachment attachment = Bridge().AttachCurrentThread();
        // True only if the thread was not attached at this point, so it also shows that the call
        // above did not leave its own attachment behind.
        attachedHere = attachment.AttachedHere();
        viaScopedAttach = Sdk().CallStaticText("getCustomKeyValue", args);
    });
    // The results are plain variables written by the worker; joining first is what makes reading
    // them below free of a race.
    worker.join();
    EXPECT_EQ(viaCallAttach, "from a worker");
    EXPECT_EQ(viaScopedAttach, "from a worker");
    EXPECT_TRUE(attachedHere);
    // The thread that made the JVM is attached already and stays so.
    EXPECT_FALSE(Bridge().AttachCurrentThread().AttachedHere());
    TakeSdkCalls();
}

TEST_F(JniJavaBridgeJvm, HeldObjectsOutliveTheirFrames) {
    std::mutex mutex;
    JavaObject held;
    JavaObject listener = Bridge().CreateProxy(kDeliverListener, [&](auto, std::span<const JavaValue> args) {
        std::lock_guard lock(mutex);
        // Kept beyond the callback. A JNI local reference would be dead once the native frame
        // returns, so the object handed to handlers must be held by a longer-lived one.
        held = *args[1].Object();
    });
    const std::array<JavaValue, 1> proxyArg = {listener};
    Sdk().CallStatic("setLocalDeliverListener", proxyArg);
    const std::array<JavaValue, 1> param = {"kept"};
    SdkDouble().CallStatic("deliver", param);
    TakeSdkCalls();
    // Asks for a collection while C++ may be the sole holder of the callback, so that an object
    // not truly kept alive has a chance to vanish before it is used.
    Bridge().FindClass("java.lang.System")->CallStatic("gc");
    std::lock_guard lock(mutex);
    ASSERT_TRUE(held);
    held->Call("onConfirm");
    EXPECT_THAT(TakeSdkCalls(), ElementsAre(SdkCall{"onConfirm", "kept", "main"}));
}

TEST_F(JniJavaBridgeJvm, OneJvmPerProcess) {
    // The fixture's JVM is already running and a second one cannot be created in the same process,
    // so this has to end in an exception rather than a second bridge.
    EXPECT_THROW(JniJavaBridge::Embed({}), Framework::InvalidOperationException);
}

// The harness itself: a JNI misuse shows up in the captured output that the
// fixture checks.
TEST_F(JniJavaBridgeJvm, CapturedOutputShowsJniWarnings) {
    JNIEnv* env = nullptr;
    ASSERT_EQ(Bridge().Vm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
    std::vector<jstring> leaked;
    // JNI promises room for 16 local references unless more are requested. Holding 40 at once goes
    // past that and makes the checked JVM print its warning.
    for (int i = 0; i < 40; ++i) leaked.push_back(env->NewStringUTF("x"));
    for (jstring s : leaked) env->DeleteLocalRef(s);
    // Taking the output also removes the warning, so the fixture's own check does not fail this
    // test for the misuse it made on purpose.
    EXPECT_THAT(TestSupport::JvmEnvironment::TakeOutput(), HasSubstr("WARNING: JNI local refs"));
}

}  // namespace
}  // namespace Java
