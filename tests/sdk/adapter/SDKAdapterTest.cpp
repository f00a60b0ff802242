/*
 * Covers the other things the adapter sends to Java, such as events, attribution and support
 * records, and the way the crash reporter listens to the engine. Tests take the recorded Java
 * calls and compare method and arguments; where Java answers, a message is played and a frame
 * delivers it. The crash fixture subscribes the reporter and declares Firebase ready, so lines go
 * out at once. From then on a logged error becomes a crash-log record, an exception goes to a
 * separate Java handler class, and secret values are masked on both ways.
 */
#include "sdk/adapter/SDKAdapter.h"

#include "sdk/adapter/SdkAdapterFixture.h"

#include "framework/base/Exceptions.h"
#include "platform/device/FakeSystemInfoProvider.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/services/storage/DevicePreferences.h"
#include "platform/engine/services/app/UnhandledExceptions.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaException.h"
#include "sdk/JavaBridgeUtils.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/operations/NativeInterface.h"
#include "sdk/operations/SlotRunner.h"
#include "support/RecordingLogHelper.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Framework::Extensions {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Json = nlohmann::ordered_json;
using SdkAdapterTesting::SDKAdapterTest;
using SdkAdapterTesting::Seen;
namespace Sdk = EngineSdkConverter::SDK;

// The Java class that receives exceptions. Tests pass the name to Take to read its calls and to
// SetBehaviour to make it fail.
constexpr const char* kExceptionHandler = "com.corvel.gamecenter.android.third.FirebaseExceptionHandler";

// The split is at the first colon that is not part of a double colon, and both halves are trimmed.
// The front part counts as a type name only if it has no blank inside: "Error: a: b" gives "Error"
// and "a: b", while "Bad thing: happened" keeps its whole text under the name "Exception".
TEST_F(SDKAdapterTest, ExceptionMessagesSplitIntoTypeNameAndText) {
    struct Case {
        const char* message;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"NullReferenceException: Object reference not set", "NullReferenceException", "Object reference not set"},
        {"  KeyError :  missing  ", "KeyError", "missing"},
        {"Error: a: b", "Error", "a: b"},
        {"Bad thing: happened", "Exception", "Bad thing: happened"},
        {"no colon at all", "Exception", "no colon at all"},
        {"std::runtime_error: boom", "std::runtime_error", "boom"},
        {"Lumen::Net::SocketError: closed: by peer", "Lumen::Net::SocketError", "closed: by peer"},
        {"Ns::Type::Method", "Exception", "Ns::Type::Method"},
        {"", "Exception", ""},
    };
    for (const Case& c : cases) {
        const auto [name, text] = SDKAdapter::SplitExceptionMessage(c.message);
        EXPECT_EQ(name, c.name) << c.message;
        EXPECT_EQ(text, c.text) << c.message;
    }
}

// A value outside the known ones is sent under a fallback name instead of being dropped. The two
// fallbacks are spelled differently, "unknow" for events and "unknown" for profiles, and since
// Java receives these texts, a change to either one is visible there.
TEST_F(SDKAdapterTest, UnlistedTypesGoOutAsUnknownNames) {
    SDKAdapter::GAEventTrack(static_cast<GAEventType>(99), "odd");
    auto calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "gaEventTrack");
    EXPECT_EQ(calls[0].args[0], "unknow");

    // Needed for the second half, because profile reports send nothing before the start while
    // events do.
    StartSdk();
    SDKAdapter::GAProfileTrack(static_cast<GAProfileReportType>(42));
    calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "gaProfileTrack");
    EXPECT_EQ(calls[0].args[0], "unknown");
}

TEST_F(SDKAdapterTest, EventsGoOutBeforeTheSdkStartsButProfileAndAttributionWait) {
    // Put in with b before a, so the JSON compared below shows that the order of insertion is kept
    // and the keys are not sorted.
    Dictionary<std::string, std::string> parameters{{"b", "2"}, {"a", "1"}};
    SDKAdapter::GAProfileTrack(GAProfileReportType::PROFILE_SET, parameters);
    SDKAdapter::AfTrack("af_purchase", parameters);
    SDKAdapter::GAEventTrack(GAEventType::PAY, "paid", parameters);

    const auto calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "gaEventTrack");
    EXPECT_EQ(calls[0].args[0], "pay");
    EXPECT_EQ(calls[0].args[1], "paid");
    EXPECT_EQ(calls[0].args[2], R"({"b":"2","a":"1"})");

    StartSdk();
    SDKAdapter::GAProfileTrack(GAProfileReportType::PROFILE_INCREMENT, parameters);
    SDKAdapter::AfTrack("af_purchase", parameters);
    const auto later = Take();
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].method, "gaProfileTrack");
    EXPECT_EQ(later[0].args[0], "profile_increment");
    EXPECT_EQ(later[1].method, "appsFlyerEventReport");
    EXPECT_EQ(later[1].args[0], "af_purchase");
    EXPECT_EQ(later[1].args[1], R"({"b":"2","a":"1"})");
}

// The callback runs once for each reply and gets an empty text on failure, so a caller is not left
// waiting. As with the replies to InitSdk, the text "00" does not count as code zero.
TEST_F(SDKAdapterTest, AttributionIdIsTheResultOnlyForCodeZero) {
    struct Case {
        const char* reply;
        const char* uid;
    };
    const Case cases[] = {
        {R"({"code":"0","result":"af-1"})", "af-1"},
        {R"({"code":0,"result":"af-2"})", "af-2"},
        {R"({"code":"1","result":"af-3"})", ""},
        {R"({"code":"00","result":"af-4"})", ""},
        {R"({"code":"0"})", ""},
        {"not json", ""},
    };
    // Enough to have replies delivered; the attribution id does not need a started SDK.
    Sdk::NativeInterface::Init();
    for (const Case& c : cases) {
        std::vector<std::string> uids;
        SDKAdapter::GetAFUid([&](const std::string& uid) { uids.push_back(uid); });
        java.SendMessage("NativeCallBack", "GetAFDeviceId", c.reply);
        Frames();
        EXPECT_THAT(uids, ElementsAre(c.uid)) << c.reply;
    }
}

// An empty text and an absent one both go out as JSON null. The key stays in the record, so Java
// finds the same set of fields either way.
TEST_F(SDKAdapterTest, SupportRecordsLeaveOutEmptyTexts) {
    Sdk::NativeInterface::Init();
    SDKAdapter::ShowAiHelpPage("E001", "");
    EXPECT_EQ(OnlyRecord("showAIHelp"), Json::parse(R"({"entranceId":"E001","welcomeMsg":null})"));
    SDKAdapter::ShowAiHelpPage("E002", "hello");
    EXPECT_EQ(OnlyRecord("showAIHelp")["welcomeMsg"], "hello");

    SDKAdapter::SetAiHelpUserInfo("u1", "Name", "s9", "", std::nullopt);
    const Json info = OnlyRecord("setLoginUserInfo");
    EXPECT_EQ(info["userId"], "u1");
    EXPECT_EQ(info["userName"], "Name");
    EXPECT_EQ(info["serverId"], "s9");
    EXPECT_TRUE(info["tag"].is_null());
    EXPECT_TRUE(info["customData"].is_null());
    SDKAdapter::SetAiHelpUserInfo("u1", "Name", "s9", "vip", "{}");
    const Json full = OnlyRecord("setLoginUserInfo");
    EXPECT_EQ(full["tag"], "vip");
    EXPECT_EQ(full["customData"], "{}");
}

// The adapter must not keep the action alive by itself. After the owner lets go, the listener
// proxy still takes the event, so CallProxy stays true, but the count remains 1.
TEST_F(SDKAdapterTest, MessageArrivalReachesTheActionOnlyWhileItsOwnerLives) {
    Sdk::NativeInterface::Init();
    int arrivals = 0;
    auto action = std::make_shared<std::function<void()>>([&] { ++arrivals; });
    SDKAdapter::RegisterAiHelpEventOnMessageArrived(action);
    ASSERT_EQ(java.ProxyCount(), 1u);
    const std::array<Java::JavaValue, 2> args = {"{}", java.MakeObject("java.lang.Object")};

    ASSERT_TRUE(java.CallProxy(0, "onEvent", args));
    Frames();
    EXPECT_EQ(arrivals, 1);

    // Releases the last strong reference. An adapter that held a shared_ptr of its own would still
    // run the action below and count to 2.
    action.reset();
    ASSERT_TRUE(java.CallProxy(0, "onEvent", args));
    Frames();
    EXPECT_EQ(arrivals, 1);
}

TEST_F(SDKAdapterTest, ConsentFlagIsAPreferenceSavedAtOnce) {
    const ::Testing::TempFolder folder;
    Engine::DevicePreferences::Open(folder / "prefs.json");
    EXPECT_FALSE(SDKAdapter::LocalHasAcceptTermsFlag());
    EXPECT_FALSE(SDKAdapter::StartWithLocalHasAcceptTermsFlag());

    SDKAdapter::MarkLocalHasAcceptTermsFlag();
    EXPECT_TRUE(SDKAdapter::LocalHasAcceptTermsFlag());
    // Opening the same file again makes the value come from disk, so a flag that was set in memory
    // but not yet saved would be missing here.
    Engine::DevicePreferences::Open(folder / "prefs.json");
    EXPECT_EQ(Engine::DevicePreferences::GetInt("DEVICE_ACCEPT_TERMS_PRIVACY_AND_LOGIN"), 1);
}

// The crash reporter's log handler and unhandled-exception handler.
class SDKAdapterCrashTest : public SDKAdapterTest {
protected:
    // The order matters: InitCrashlytics subscribes the log and exception handlers, and the
    // Firebase report then lets lines go out instead of being cached. The last Take drops the
    // calls these steps made, so a test starts with an empty list.
    void SetUp() override {
        SDKAdapterTest::SetUp();
        Sdk::NativeInterface::Init();
        SDKAdapter::InitCrashlytics();
        SDKAdapter::OnFirebaseInitialized(true);
        Take();
    }
};

// One record is expected from three lines, so a warning or message that was also sent would fail
// the test. The token's value must be gone, while the harmless step stays readable for whoever
// looks into the crash.
TEST_F(SDKAdapterCrashTest, ErrorsBecomeBreadcrumbsWithoutSecrets) {
    Engine::Console::LogError(R"({"token":"tok-123","step":"login"})");
    Engine::Console::LogWarning("only a warning");
    Engine::Console::Log("only a message");
    const Json line = OnlyRecord("reportFirebaseCrashLog");
    const std::string message = line["message"];
    EXPECT_EQ(message.find("tok-123"), std::string::npos);
    EXPECT_NE(message.find("login"), std::string::npos);
}

// The logged text carries the type name in front of the message, and the handler gets the two as
// separate arguments. The third argument must be present, but its text is left open.
TEST_F(SDKAdapterCrashTest, LoggedExceptionsGoToTheJavaHandlerSplit) {
    Engine::Console::LogException(InvalidOperationException("state is wrong"));
    const auto calls = Take(kExceptionHandler);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "handleException");
    EXPECT_EQ(calls[0].args[0], "System.InvalidOperationException");
    EXPECT_EQ(calls[0].args[1], "state is wrong");
    EXPECT_FALSE(calls[0].args[2].value_or("").empty());
}

// A failure that was logged as a new exception would come back to the same handler and could go on
// without end. Two exceptions must therefore give two handler calls and two console lines, with
// nothing added for the failures. The second one also shows that the handler still works after the
// first.
TEST_F(SDKAdapterCrashTest, AFailingJavaHandlerInTheLogHandlerIsNotRaisedAgain) {
    int handled = 0;
    java.SetBehaviour(kExceptionHandler, "handleException", [&](std::span<const Java::JavaValue>) {
        ++handled;
        throw Java::JavaException("java.lang.IllegalStateException", "handler broke");
        // Not reached, but it gives the lambda its return type, which a body with just a throw
        // would leave as void.
        return std::optional<std::string>();
    });
    std::vector<std::string> later;
    auto listener = Engine::Console::LogMessageReceived().Subscribe(
        [&](std::string_view condition, std::string_view, Engine::LogType) { later.emplace_back(condition); });
    Engine::Console::LogException(std::runtime_error("boom"));
    Engine::Console::LogException(std::runtime_error("again"));
    Frames();
    EXPECT_EQ(handled, 2);
    EXPECT_THAT(later, ElementsAre("std::runtime_error: boom", "std::runtime_error: again"));
}

// Every path to the crash reporter carries the message after a prefix: the
// type name, the log line's time and level, a reply line's label.
TEST_F(SDKAdapterCrashTest, SecretsAfterAPrefixNeverReachTheCrashReporter) {
    // The type name and a colon are put in front of the object, so the text as a whole is not
    // valid JSON. Masking has to find the object inside it and keep fields such as step and
    // userId. The second exception takes the route for unhandled ones and ends at the same Java
    // handler.
    Engine::Console::LogException(std::runtime_error(R"({"token":"tk-1","password":"pw-1","step":"login"})"));
    Engine::UnhandledExceptions::Report(
        std::make_exception_ptr(FrameworkException(R"(reply {"authorCode":"ac-1","userId":"u"})")));
    auto handled = Take(kExceptionHandler);
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0].args[0], "std::runtime_error");
    EXPECT_EQ(handled[0].args[1], R"({"token":"***","password":"***","step":"login"})");
    EXPECT_EQ(handled[1].args[1], R"(reply {"authorCode":"***","userId":"u"})");

    // The brackets around time and level look like the start of a JSON array. Masking must get
    // past them to the object behind result= and leave the rest of the line as it was.
    Engine::Console::LogError(R"([12:34:56][Error]:LoginResult------>in! result={"token":"tk-2","userId":"u"})");
    EXPECT_EQ(OnlyRecord("reportFirebaseCrashLog")["message"],
              R"([12:34:56][Error]:LoginResult------>in! result={"token":"***","userId":"u"})");
    // Brackets without an object behind them must come through unchanged.
    Engine::Console::LogError("[12:34:56][Error]:boom");
    EXPECT_EQ(OnlyRecord("reportFirebaseCrashLog")["message"], "[12:34:56][Error]:boom");

    SDKAdapter::CrashlyticsLogCustomException(
        InvalidOperationException(R"(pay failed {"receipt":"rc-1","signature":"sg-1","productId":"p"})"));
    // The whole record is searched, not one field, so a value copied into another member would be
    // found too. The words before the object have to survive the masking.
    const Json record = OnlyRecord("reportFirebaseCrashException");
    EXPECT_EQ(record.dump().find("rc-1"), std::string::npos) << record.dump();
    EXPECT_EQ(record.dump().find("sg-1"), std::string::npos) << record.dump();
    EXPECT_NE(record.dump().find("pay failed"), std::string::npos) << record.dump();
}

// Here the handler's failure is logged, because an unhandled exception has no caller to tell. A
// count above 1 would mean that the logged failure was passed on and reported again.
TEST_F(SDKAdapterCrashTest, AFailingJavaHandlerForAnUnhandledExceptionIsLoggedOnce) {
    java.SetBehaviour(kExceptionHandler, "handleException", [](std::span<const Java::JavaValue>) {
        throw Java::JavaException("java.lang.IllegalStateException", "handler broke");
        return std::optional<std::string>();
    });
    Engine::UnhandledExceptions::Report(std::make_exception_ptr(std::runtime_error("boom")));
    int errors = 0;
    for (const auto& entry : recording.Sink().Entries()) {
        // Filters by the handler's own text, so an error line about the original "boom" does not
        // count.
        if (entry.level == LogLevel::Error && entry.message.find("handler broke") != std::string::npos) ++errors;
    }
    EXPECT_EQ(errors, 1);
}

// SetUp has already subscribed both handlers, so the counts include them. Neither a repeated
// InitCrashlytics nor one after ResetForTesting may raise them, since a handler subscribed twice
// would report each error twice.
TEST_F(SDKAdapterCrashTest, InitCrashlyticsSubscribesEachHandlerOnce) {
    const std::size_t logHandlers = Engine::Console::LogMessageReceived().Count();
    const std::size_t exceptionHandlers = Engine::UnhandledExceptions::ExceptionRaised().Count();
    SDKAdapter::InitCrashlytics();
    SDKAdapter::ResetForTesting();
    SDKAdapter::InitCrashlytics();
    SDKAdapter::InitCrashlytics();
    EXPECT_EQ(Engine::Console::LogMessageReceived().Count(), logHandlers);
    EXPECT_EQ(Engine::UnhandledExceptions::ExceptionRaised().Count(), exceptionHandlers);
}

// Adds nothing to the crash fixture but a suite name of its own for the test with a second thread.
class SDKAdapterCrashThreads : public SDKAdapterCrashTest {};

TEST_F(SDKAdapterCrashThreads, ErrorsFromOtherThreadsAreHandledOnTheMainThread) {
    // The join makes the check below free of timing: LogError has returned, so an empty list means
    // that the line is waiting for the main thread. The next frame then sends it.
    std::thread([] { Engine::Console::LogError("from a worker"); }).join();
    EXPECT_THAT(Take(), IsEmpty());
    Frames();
    EXPECT_EQ(OnlyRecord("reportFirebaseCrashLog")["message"], "from a worker");
}

}  // namespace
}  // namespace Framework::Extensions
