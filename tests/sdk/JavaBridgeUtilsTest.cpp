/*
 * Checks that the JavaBridgeUtils calls write one console line, reach the SDK class with the right
 * arguments and pass results and exceptions back. The first two tests run through the bridge and
 * SDK double that JvmTest supplies, and the others put fake bridges in its place. CallLog gathers
 * the console lines, and a test takes them after a call to compare them. The current bridge is
 * shared static state, so a test that installs a fake also has to remove it.
 */
#include "sdk/JavaBridgeUtils.h"

#include "framework/base/Delegate.h"
#include "framework/base/Exceptions.h"
#include "platform/engine/services/Console.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaException.h"
#include "support/java/JvmEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace EngineSdkConverter::SDK {
namespace {

using TestSupport::SdkCall;
using ::testing::ElementsAre;

constexpr const char* kDeliverListener = "com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener";
// The dollar sign is how the JVM names a nested type, here Result inside SurveyInterface; a dot
// would name a different class.
constexpr const char* kCertificationResult = "com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface$Result";

// Collects the call layer's lines on the engine console for the length of a
// test; the calls may come from the SDK's thread.
class CallLog {
public:
    struct Line {
        Engine::LogType type;
        std::string text;
        // Lets the matchers compare type and text together, so the right words at the wrong log
        // level still fail.
        bool operator==(const Line&) const = default;
    };

    // The handler captures this, which is why copying is deleted below. It receives a view of the
    // message and makes a string of it, because the line is read after the logging call has
    // returned.
    CallLog()
        : mSubscription(Engine::Console::LogMessageReceived().Subscribe(
              [this](std::string_view condition, std::string_view, Engine::LogType type) {
                  std::lock_guard lock(mMutex);
                  mLines.push_back({type, std::string(condition)});
              })) {}
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    // Hands over the collected lines and leaves an empty list, so the next Take starts from
    // nothing. It uses the handler's mutex, since a line may arrive from another thread meanwhile.
    std::vector<Line> Take() {
        std::lock_guard lock(mMutex);
        return std::exchange(mLines, {});
    }

private:
    std::mutex mMutex;
    std::vector<Line> mLines;
    // Declared last so that it is constructed after the mutex and the list its handler uses, and
    // destroyed before them.
    Framework::Subscription mSubscription;
};

CallLog::Line Info(std::string text) { return {Engine::LogType::Log, std::move(text)}; }

class JavaBridgeUtilsJvm : public TestSupport::JvmTest {
protected:
    CallLog log;
};

// Runs one table row per call family and compares its result, its log line and the calls the SDK
// recorded.
TEST_F(JavaBridgeUtilsJvm, EveryFamilyCallsTheSdkClassAfterItsLogLine) {
    using Result = std::optional<std::optional<std::string>>;  // none: the family returns nothing
    struct Case {
        const char* name;
        std::function<Result()> call;
        std::string line;
        std::vector<SdkCall> calls;
        Result result;
    };
    // Adapts a call without a result by returning an empty outer optional. The text adapter always
    // fills the outer one, so a Java null stays distinct as a filled outer optional with an empty
    // inner one.
    const auto none = [](auto call) {
        return [call] {
            call();
            return Result();
        };
    };
    const auto text = [](auto call) { return [call] { return Result(call()); }; };
    // Ends in a three-byte UTF-8 character, so the text has to survive conversion to Java and
    // back.
    const std::array<Java::JavaValue, 1> info = {"certified \xE2\x9C\x93"};
    // Holds one secret at the top level and one in a nested object. Both must be masked in the
    // log, while the SDK must still receive the text unchanged.
    const std::string secretInit = R"({"serverURL":"https://127.0.0.1:9/api","accessToken":"tk-1","user":{"password":"pw"}})";

    // The logged family name is not always the method's name: the two and three parameter forms
    // log invokeWithParams, and invokeWithTwoReturn logs invokeWithOneReturn. A null argument is
    // logged as empty text but reaches Java as null. Rows that expect a Java null spell out
    // make_optional, because plain braces would mean that nothing is returned.
    const Case cases[] = {
        {"None", none([] { JavaBridgeUtils::invokeWithNone("requestNotificationPermission"); }),
         "invokeWithNone: requestNotificationPermission", {{"requestNotificationPermission"}}, {}},
        {"NoneReturn, null", text([] { return JavaBridgeUtils::invokeWithNoneReturn("getCertificationInfo"); }),
         "invokeWithNoneReturn: getCertificationInfo", {{"getCertificationInfo"}}, std::make_optional(std::optional<std::string>())},
        {"NoneReturn, text",
         text([&] {
             // Sets the value on the double directly, so no line is logged for it and it is not
             // among the expected calls. The row before needs the value still unset.
             SdkDouble().CallStatic("setCertificationInfo", info);
             return JavaBridgeUtils::invokeWithNoneReturn("getCertificationInfo");
         }),
         "invokeWithNoneReturn: getCertificationInfo", {{"getCertificationInfo"}}, Result("certified \xE2\x9C\x93")},
        {"Params", none([] { JavaBridgeUtils::invokeWithParams("updateServerUrl", "https://127.0.0.1:9/api"); }),
         "invokeWithParams: updateServerUrl: https://127.0.0.1:9/api",
         {{"updateServerUrl", "https://127.0.0.1:9/api"}}, {}},
        {"Params, null", none([] { JavaBridgeUtils::invokeWithParams("updateServerUrl", std::nullopt); }),
         "invokeWithParams: updateServerUrl: ", {{"updateServerUrl", std::nullopt}}, {}},
        {"TwoParams",
         none([] { JavaBridgeUtils::invokeWithTwoParams("appsFlyerEventReport", "level_up", R"({"level":"3"})"); }),
         R"(invokeWithParams: appsFlyerEventReport: level_up: {"level":"3"})",
         {{"appsFlyerEventReport", "level_up", R"({"level":"3"})"}}, {}},
        {"ThreeParams",
         none([] { JavaBridgeUtils::invokeWithThreeParams("gaEventTrack", "track", std::nullopt, "{}"); }),
         "invokeWithParams: gaEventTrack: track: : {}", {{"gaEventTrack", "track", std::nullopt, "{}"}}, {}},
        {"Callback", none([] { JavaBridgeUtils::invokeWithCallback("silentLogin", "SilentLoginResult"); }),
         "invokeWithCallback: silentLogin: SilentLoginResult", {{"silentLogin", "SilentLoginResult"}}, {}},
        {"TwoCallback", none([] { JavaBridgeUtils::invokeWithTwoCallback("check", "phoneCode", "Check"); }),
         "invokeWithTwoCallback: check: phoneCode: Check", {{"check", "phoneCode", "Check"}}, {}},
        {"All", none([] { JavaBridgeUtils::invokeWithAll("init", "{}", "InitResult"); }),
         "invokeWithAll: init: {}: InitResult", {{"init", "{}", "InitResult"}}, {}},
        {"All, secrets masked in the log only",
         none([&] { JavaBridgeUtils::invokeWithAll("init", secretInit, "InitResult"); }),
         R"(invokeWithAll: init: {"serverURL":"https://127.0.0.1:9/api","accessToken":"***","user":{"password":"***"}}: InitResult)",
         {{"init", secretInit, "InitResult"}}, {}},
        {"JavaObject",
         none([this] {
             // The handler does nothing; what counts is that the object arrives, which the double
             // records as proxy: and the interface name.
             JavaBridgeUtils::invokeWithJavaObject("setLocalDeliverListener",
                                                   Bridge().CreateProxy(kDeliverListener, [](auto, auto) {}));
         }),
         "invokeWithJavaObject: setLocalDeliverListener",
         {{"setLocalDeliverListener", std::string("proxy:") + kDeliverListener}}, {}},
        {"JavaObject with text",
         none([this] {
             // Here the double records two entries in a fixed order, first the call and then what
             // its onSuccess callback returned.
             JavaBridgeUtils::invokeWithJavaObject("certificate", "{}",
                                                   Bridge().CreateProxy(kCertificationResult, [](auto, auto) {}));
         }),
         "invokeWithParamsAndJavaObject: certificate",
         {{"certificate", "{}", std::string("proxy:") + kCertificationResult},
          {"onSuccess.returned", R"({"code":0,"error":"","result":""})"}},
         {}},
        {"TwoReturn", text([] { return JavaBridgeUtils::invokeWithTwoReturn("getCustomKeyValue", "k", "fallback"); }),
         "invokeWithOneReturn: getCustomKeyValue: k: fallback", {{"getCustomKeyValue", "k", "fallback"}},
         Result("fallback")},
        {"TwoReturn, null",
         text([] { return JavaBridgeUtils::invokeWithTwoReturn("getCustomKeyValue", "k", std::nullopt); }),
         "invokeWithOneReturn: getCustomKeyValue: k: ", {{"getCustomKeyValue", "k", std::nullopt}},
         std::make_optional(std::optional<std::string>())},
    };
    // Lines and calls are taken once per row, so each expectation covers that row alone. The call
    // has to run first, as the two checks after it read what it left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_THAT(log.Take(), ElementsAre(Info(c.line)));
        EXPECT_EQ(TakeSdkCalls(), c.calls);
    }
}

TEST_F(JavaBridgeUtilsJvm, FailuresReachTheCallerAfterTheLogLine) {
    const std::array<Java::JavaValue, 2> failure = {"updateServerUrl", "refused"};
    // Arms the double before the loop for updateServerUrl, the method the first row calls.
    SdkDouble().CallStatic("failNext", failure);
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* line;
        const char* javaClass;
    };
    // A method is looked up by name and argument types together. That is why init, which the table
    // above calls with two strings, is reported as missing when a single string is passed, just
    // like a name that does not exist.
    const Case cases[] = {
        {"thrown by Java", [] { JavaBridgeUtils::invokeWithParams("updateServerUrl", "u"); },
         "invokeWithParams: updateServerUrl: u", "java.lang.IllegalStateException"},
        {"missing method", [] { JavaBridgeUtils::invokeWithNone("noSuchMethod"); }, "invokeWithNone: noSuchMethod",
         "java.lang.NoSuchMethodError"},
        {"wrong family for the method", [] { JavaBridgeUtils::invokeWithCallback("init", "InitResult"); },
         "invokeWithCallback: init: InitResult", "java.lang.NoSuchMethodError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Records the failure without leaving the test, so the log line below is still
            // checked.
            ADD_FAILURE() << "no exception";
        } catch (const Java::JavaException& e) {
            EXPECT_EQ(e.JavaClassName(), c.javaClass);
        }
        // The line must be there although the call failed, which shows that it is written before
        // Java is entered.
        EXPECT_THAT(log.Take(), ElementsAre(Info(c.line)));
    }
}

TEST(JavaBridgeUtilsTest, CallsGoToTheInstalledBridge) {
    CallLog log;
    Java::FakeJavaBridge first;
    Java::FakeJavaBridge second;
    Java::JavaBridge::SetCurrent(&first);
    JavaBridgeUtils::invokeWithParams("updateServerUrl", "a");
    // Switches bridges between two calls of the same method. A class handle kept from the first
    // bridge must not send the second call there.
    Java::JavaBridge::SetCurrent(&second);
    JavaBridgeUtils::invokeWithParams("updateServerUrl", "b");
    // Both fakes are local, so the static pointer is cleared before they go out of scope. The
    // calls they recorded can still be taken afterwards, and the last check needs this state.
    Java::JavaBridge::SetCurrent(nullptr);

    const auto firstCalls = first.TakeCalls();
    const auto secondCalls = second.TakeCalls();
    // The sizes are asserted first because the lines below index the first element.
    ASSERT_EQ(firstCalls.size(), 1u);
    ASSERT_EQ(secondCalls.size(), 1u);
    EXPECT_EQ(firstCalls[0].className, JavaBridgeUtils::sdkMidLayerPath);
    EXPECT_EQ(*firstCalls[0].args[0].Text(), "a");
    EXPECT_EQ(*secondCalls[0].args[0].Text(), "b");

    // With no bridge installed the call must throw the framework's exception and not a Java one.
    EXPECT_THROW(JavaBridgeUtils::invokeWithNone("requestNotificationPermission"),
                 Framework::InvalidOperationException);
}

TEST(JavaBridgeUtilsTest, TheClassHandleIsMadeOncePerBridge) {
    CallLog log;
    Java::FakeJavaBridge fake;
    Java::JavaBridge::SetCurrent(&fake);
    // The handle is requested while the fake is installed and asked for again after a call has
    // used it; both requests must give the same one. It is declared after the fake, so it is
    // released before the fake is destroyed.
    const auto handle = JavaBridgeUtils::sdkMidLayer();
    JavaBridgeUtils::invokeWithNone("requestNotificationPermission");
    EXPECT_EQ(JavaBridgeUtils::sdkMidLayer(), handle);
    Java::JavaBridge::SetCurrent(nullptr);
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
