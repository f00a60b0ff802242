/*
 * Checks the SDK facade over a fake Java bridge, with no JVM and with the test playing the SDK. An
 * operation's Java call is recorded and read through TakeSdkCalls; replies are sent by message or
 * by calling a proxy, and those sent by message are heard after Frames. The fixture is also the
 * SlotBackend through which RunSlot plays the slot table. Other tests pin what the table doesn't:
 * behaviour before Init, the receiver's lifetime, how single values are translated, and that bad
 * input fails before anything is stored, logged or sent. The last one checks the defaults of the
 * bare interface.
 */
#include "sdk/operations/NativeInterface.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "sdk/JavaBridgeUtils.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/operations/AndroidInterface.h"
#include "sdk/operations/SlotRunner.h"
#include "sdk/operations/SlotTable.h"
#include "sdk/reply/ReceiverTesting.h"
#include "support/RecordingLogHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace EngineSdkConverter::SDK {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::Recorder;
using TestSupport::SdkCall;

// The dollar sign is Java's own form for a nested class name; the name is compared as plain text,
// so it must match exactly.
constexpr const char* kDeliverAnswer = "com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener$Callback";

// True if the call throws E or a type derived from it, false if it returns. Another exception type
// isn't caught and fails the test by itself.
template <class E, class F>
bool Raises(F&& call) {
    try {
        call();
    } catch (const E&) {
        return true;
    }
    return false;
}

// The engine and the SDK facade over the fake bridge; the test plays the
// SDK double's part.
class SdkOperationsTest : public EngineTest::EngineFixture, public Testing::SlotBackend {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterSdkTypes();
        Java::JavaBridge::SetCurrent(&java);
        JavaMessageRoute::Connect(java);
        NativeInterface::Reset();
    }
    void TearDown() override {
        Testing::ClearReceiver();
        NativeInterface::Reset();
        // The fixture owns the bridge, so the global pointer must be gone before the member is
        // destroyed.
        Java::JavaBridge::SetCurrent(nullptr);
        EngineFixture::TearDown();
    }

    // The text is captured by value because the behaviour runs later, when this function's
    // argument may no longer exist.
    void ScriptReturn(const std::string& method, const std::optional<std::string>& text) override {
        java.SetBehaviour(std::string(JavaBridgeUtils::sdkMidLayerPath), method,
                          [text](std::span<const Java::JavaValue>) { return text; });
    }
    // Nothing to prepare: the fake bridge doesn't answer by itself, and Answer calls the listener
    // with its text.
    void ScriptListenerAnswer(const std::string&, const std::string&) override {}

    std::vector<SdkCall> TakeSdkCalls() override {
        std::vector<SdkCall> calls;
        for (const auto& call : java.TakeCalls()) {
            if (call.className == JavaBridgeUtils::sdkMidLayerPath) calls.push_back(Seen(call));
            // A confirmation goes to the answer object's class and not to the SDK class, so it is
            // counted here and left out of the returned calls.
            if (call.className == kDeliverAnswer && call.method == "onConfirm") ++confirmations;
        }
        return calls;
    }

    // Sends the row's replies in order, each by its own road, and returns the texts the callbacks
    // should hear. A reply named PayResult, for one, carries "answer to PayResult", so a reply
    // that reaches the wrong callback shows in its text.
    std::vector<std::string> Answer(const Testing::SlotCase& row) override {
        std::vector<std::string> texts;
        for (const Testing::Reply& reply : row.replies) {
            const std::string text =
                reply.road == Testing::Reply::Road::Listener ? Testing::ListenerAnswer(row) : "answer to " + reply.name;
            texts.push_back(text);
            switch (reply.road) {
                case Testing::Reply::Road::Named:
                    java.SendMessage("NativeCallBack", reply.name, text);
                    break;
                case Testing::Reply::Road::Generic:
                    // Generic replies share one method and carry their name in front of the text,
                    // split by a semicolon, as in "Name;answer to Name".
                    java.SendMessage("NativeCallBack", "onNativeCallback", reply.name + ";" + text);
                    break;
                case Testing::Reply::Road::Request:
                case Testing::Reply::Road::Listener:
                    // These two roads have no message: the answer goes straight into the proxy
                    // that the operation has just handed to Java.
                    CallLastProxy(reply.name, text);
                    break;
            }
        }
        return texts;
    }

    void Frame() override { Frames(); }

    // Goes by the count of confirmations and doesn't compare the parameter, so the count has to be
    // zeroed before each row that uses it.
    bool ConfirmedFromMain(const std::string&) override {
        TakeSdkCalls();
        return confirmations > 0;
    }

    // Java calling the proxy made last, as the SDK calls its listeners:
    // with the answer object of a delivery, or the object of an event.
    void CallLastProxy(const std::string& method, const std::string& text) {
        // At least one proxy must have been made; with none the unsigned subtraction would wrap to
        // a huge index.
        const std::size_t last = java.ProxyCount() - 1;
        // onSuccess takes the text alone, while the listener methods take a second argument, so
        // the two need argument lists of different length.
        if (method == "onSuccess") {
            const std::array<Java::JavaValue, 1> args = {text};
            EXPECT_TRUE(java.CallProxy(last, method, args));
            return;
        }
        // For notifyDeliver the second argument is the answer object, whose onConfirm TakeSdkCalls
        // counts; other methods get a plain Java object.
        const std::array<Java::JavaValue, 2> args = {
            text, java.MakeObject(method == "notifyDeliver" ? kDeliverAnswer : "java.lang.StringBuilder")};
        EXPECT_TRUE(java.CallProxy(last, method, args));
    }

    // Turns a recorded call into the flat form the table uses: the method name, then texts as they
    // are, a proxy as "proxy:" with its type name, and null as nullopt.
    static SdkCall Seen(const Java::FakeJavaBridge::Call& call) {
        SdkCall seen{call.method};
        for (const Java::JavaValue& arg : call.args) {
            if (arg.Text()) {
                seen.emplace_back(*arg.Text());
            } else if (arg.Object()) {
                seen.emplace_back("proxy:" + (*arg.Object())->TypeName());
            } else {
                seen.emplace_back(std::nullopt);
            }
        }
        return seen;
    }

    // Counts live receiver components in the engine, so a second one made by mistake shows up as
    // 2.
    std::size_t ReceiverCount() const { return Engine::FindComponents<NativeCallBack>().size(); }

    Java::FakeJavaBridge java;
    Framework::Testing::ScopedRecordingLog recording;
    Testing::LogReader logLines{recording.Sink()};
    int confirmations = 0;
};

TEST_F(SdkOperationsTest, EverySlotCrossesAsItsTableRowSays) {
    NativeInterface::Init();
    for (const Testing::SlotCase& row : Testing::SlotTable()) {
        // A count left over from an earlier row would make this row's delivery look confirmed
        // before it is.
        confirmations = 0;
        Testing::RunSlot(row, *this, logLines);
    }
    // The same number of operations is listed for the bare interface in the last test; a new slot
    // has to be added in both places.
    EXPECT_EQ(Testing::SlotTable().size(), 69u);
}

TEST_F(SdkOperationsTest, BeforeInitOnlyTheInitialisingOperationsWorkAndTheOthersSendNothing) {
    for (const Testing::SlotCase& row : Testing::SlotTable()) {
        SCOPED_TRACE(std::to_string(row.slot) + " " + row.operation);
        // A row that initialises leaves a receiver and an implementation behind, so without this
        // the rows after it would no longer run in the state before Init.
        Engine::Reset();
        NativeInterface::Reset();
        Testing::ClearReceiver();
        // Calls and log lines left by the row before are thrown away, so the empty lists expected
        // below speak for this row alone.
        TakeSdkCalls();
        logLines.Take();
        const Recorder recorder;
        if (row.initialises) {
            row.call(recorder);
            EXPECT_EQ(ReceiverCount(), 1u);
            EXPECT_NE(NativeInterface::Implementation(), nullptr);
            continue;
        }
        EXPECT_TRUE(Raises<Framework::InvalidOperationException>([&] { row.call(recorder); }));
        EXPECT_THAT(TakeSdkCalls(), IsEmpty());
        EXPECT_THAT(logLines.Take(), IsEmpty());
        // The state is checked before the callback is stored, so a refused operation leaves
        // nothing for a later reply to find.
        Testing::ExpectKept({});
        EXPECT_EQ(ReceiverCount(), 0u);
    }
}

TEST_F(SdkOperationsTest, TheReceiverIsMadeOnceSurvivesASceneLoadAndIsMadeAgainOnlyOnceDestroyed) {
    // Answers any scene name with a scene of no objects, so LoadScene works without a scene file
    // and the new scene brings no receiver of its own.
    Engine::Scenes::AddSource([](std::string_view) { return std::optional<std::string>(R"({"objects": []})"); });
    NativeInterface::InitSDK([](std::string_view) {});
    const ISDKInterface* implementation = NativeInterface::Implementation();
    NativeInterface::InitSDK([](std::string_view) {});
    // An ordinary operation goes through the same check for a receiver as InitSDK, and it must not
    // make a second one either.
    NativeInterface::GAEventTrack(ReportEventBuilder().setTypeName("track").Build());
    ASSERT_EQ(ReceiverCount(), 1u);
    // The instance id tells one scene object from another, so an equal id later means the same
    // object survived, not a copy with the same name.
    const std::int32_t id = Engine::FindComponent<NativeCallBack>()->SceneObject().InstanceId();
    EXPECT_EQ(NativeInterface::Implementation(), implementation);

    Engine::Scenes::LoadScene("Next");
    // Scene loading needs frames to finish; the checks below are meant for the time after the old
    // scene has gone.
    Frames(2);
    NativeInterface::InitSDK([](std::string_view) {});
    ASSERT_EQ(ReceiverCount(), 1u);
    EXPECT_EQ(Engine::FindComponent<NativeCallBack>()->SceneObject().InstanceId(), id);
    EXPECT_EQ(NativeInterface::Implementation(), implementation);

    Engine::Destroy(&Engine::FindComponent<NativeCallBack>()->SceneObject());
    // Destroy takes effect as the frame runs, so the count is read after it.
    Frames();
    ASSERT_EQ(ReceiverCount(), 0u);
    const Recorder recorder;
    NativeInterface::InitSDK(recorder.Text());
    ASSERT_EQ(ReceiverCount(), 1u);
    EXPECT_NE(Engine::FindComponent<NativeCallBack>()->SceneObject().InstanceId(), id);
    // The message finds its target by the object's name, so this also shows that the new receiver
    // was given the name the old one had.
    java.SendMessage("NativeCallBack", "InitResult", "{}");
    Frames();
    ASSERT_EQ(recorder.Count(), 1u);
}

TEST_F(SdkOperationsTest, PayReplacesOnlyAnExactAutoChargeServiceAndLeavesTheCallersRecord) {
    struct Case {
        const char* chargeService;
        const char* sent;
    };
    // Just the exact text "auto" is sent as an empty string. A different case or a trailing space,
    // as in "Auto" and "auto ", passes unchanged, so the comparison neither folds case nor trims.
    const Case cases[] = {{"auto", ""},       {"Auto", "Auto"}, {"AUTO", "AUTO"},
                          {"auto ", "auto "}, {"", ""},         {"google", "google"}};
    NativeInterface::Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chargeService);
        const auto record = Testing::Slots::PayRecord(c.chargeService);
        NativeInterface::Pay(record, [](std::string_view) {});
        EXPECT_THAT(TakeSdkCalls(), ElementsAre(SdkCall{"pay", Testing::Slots::PayJson(c.sent), "PayResult"}));
        // For "auto" the JSON carried an empty text while the record still reads "auto", so a
        // caller can use the same record again.
        EXPECT_EQ(record->chargeService, c.chargeService);
    }
}

TEST_F(SdkOperationsTest, LoginByTypeCallsLoginOnlyForExactlyAuto) {
    struct Case {
        const char* name;
        std::shared_ptr<LoginEventBuilder::LoginEvent> record;
        SdkCall sent;
    };
    // Exactly "auto" calls login, which takes no type. Other texts, and a type that is null or was
    // not set, go to loginByType, where the missing type crosses as null.
    const Case cases[] = {
        {"auto", Testing::Slots::Login("auto"), {"login", "LoginResult"}},
        {"hwGuest", Testing::Slots::Login("hwGuest"), {"loginByType", "hwGuest", "LoginResult"}},
        {"Auto", Testing::Slots::Login("Auto"), {"loginByType", "Auto", "LoginResult"}},
        {"no type",
         LoginEventBuilder().SetLoginType(std::nullopt).Build(),
         {"loginByType", std::nullopt, "LoginResult"}},
        {"no record", LoginEventBuilder().Build(), {"loginByType", std::nullopt, "LoginResult"}},
    };
    NativeInterface::Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback slot is static; without the clearing, the last check could pass on the
        // callback stored by the case before.
        Testing::ClearReceiver();
        NativeInterface::LoginByType(c.record, [](std::string_view) {});
        EXPECT_THAT(TakeSdkCalls(), ElementsAre(c.sent));
        // Both Java methods answer as LoginResult, so the callback belongs in this one slot
        // whichever of them was called.
        EXPECT_TRUE(NativeCallBack::loginResultCallback);
    }
}

TEST_F(SdkOperationsTest, CertificationIsEnabledOnlyForTheTextTrue) {
    struct Case {
        std::optional<std::string> returned;
        bool enabled;
    };
    // The comparison is exact: "True" and " true" count as disabled, and so do null and an empty
    // text from Java.
    const Case cases[] = {{"true", true},   {"True", false},  {std::nullopt, false},
                          {"false", false}, {" true", false}, {"", false}};
    NativeInterface::Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned.value_or("(null)"));
        ScriptReturn("isCertificationEnable", c.returned);
        EXPECT_EQ(NativeInterface::IsCertificationEnable(), c.enabled);
    }
}

TEST_F(SdkOperationsTest, InitSdkMovesTheAutoLogoutCallbackIntoItsSlotAndLogsTheRecordMasked) {
    NativeInterface::Init();
    const Recorder recorder;
    // The server URL is itself a JSON text with a token in it, which puts the value to be masked
    // one level deeper, inside an escaped string.
    auto record = InitEventBuilder().SetServerURL(R"({"accessToken":"tk-Secret1","host":"127.0.0.1"})").Build();
    record->autoLogoutCallback = recorder.Text("autoLogout");
    // Drops what Init has logged, so the list below holds the lines of InitSDK alone.
    logLines.Take();
    NativeInterface::InitSDK(record, recorder.Text("init"));

    // The callback is moved out, not copied, so the caller's record is changed. This is also why
    // autoLogoutCallback appears as null in the JSON.
    EXPECT_FALSE(record->autoLogoutCallback);
    const std::string sent =
        R"({"serverURL":"{\"accessToken\":\"tk-Secret1\",\"host\":\"127.0.0.1\"}","autoLogoutCallback":null})";
    EXPECT_THAT(TakeSdkCalls(), ElementsAre(SdkCall{"init", sent, "InitResult"}));
    // Differs from `sent` in the token alone: "tk-Secret1" becomes "***" while the host stays
    // readable. Java gets the real value; the masking applies to the log.
    const std::string shown =
        R"({"serverURL":"{\"accessToken\":\"***\",\"host\":\"127.0.0.1\"}","autoLogoutCallback":null})";
    EXPECT_THAT(logLines.Take(),
                ElementsAre("InitSDK called with event: " + shown, "invokeWithAll: init: " + shown + ": InitResult"));

    java.SendMessage("NativeCallBack", "AutoLogoutResult", "kicked");
    java.SendMessage("NativeCallBack", "InitResult", "started");
    Frames();
    const auto heard = recorder.Take();
    // Both replies arrive in one run of frames and in the order they were sent, each at its own
    // callback.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].by + " " + heard[0].text, "autoLogout kicked");
    EXPECT_EQ(heard[1].by + " " + heard[1].text, "init started");
}

// The order of the checks is the point here: an argument must be refused before its callback is
// stored, a line is logged or Java is called, so that a failed call leaves no trace.
TEST_F(SdkOperationsTest, MissingRecordsAndNamelessEnumeratorsFailBeforeAnythingIsStoredOrSent) {
    // `raises` wraps the call together with the exception type it expects, so one loop can cover
    // both null arguments and values out of range.
    struct Case {
        const char* name;
        std::function<bool()> raises;
    };
    using ArgNull = Framework::ArgumentNullException;
    using ArgRange = Framework::ArgumentOutOfRangeException;
    // The callback is valid in these calls, so the exception can be due to the record or the
    // enumerator alone.
    const auto ignore = [](std::string_view) {};
    const Case cases[] = {
        {"init record", [&] { return Raises<ArgNull>([&] { NativeInterface::InitSDK(nullptr, ignore); }); }},
        {"send code", [&] { return Raises<ArgNull>([&] { NativeInterface::SendCode(nullptr, ignore); }); }},
        {"charge", [&] { return Raises<ArgNull>([&] { NativeInterface::Charge(nullptr, ignore); }); }},
        {"pay", [&] { return Raises<ArgNull>([&] { NativeInterface::Pay(nullptr, ignore); }); }},
        {"pay without a charge service",
         [&] { return Raises<ArgNull>([&] { NativeInterface::Pay(Testing::Slots::PayRecord({}), ignore); }); }},
        {"logout channel", [&] { return Raises<ArgNull>([&] { NativeInterface::LogoutChannel(nullptr, ignore); }); }},
        {"check", [&] { return Raises<ArgNull>([&] { NativeInterface::Check(nullptr, ignore); }); }},
        {"bind", [&] { return Raises<ArgNull>([&] { NativeInterface::Bind(nullptr, ignore); }); }},
        {"bind list", [&] { return Raises<ArgNull>([&] { NativeInterface::GetBindUserList(nullptr, ignore); }); }},
        {"analytics", [&] { return Raises<ArgNull>([&] { NativeInterface::GAEventTrack(nullptr); }); }},
        {"profile", [&] { return Raises<ArgNull>([&] { NativeInterface::GAProfileTrack(nullptr); }); }},
        {"attribution", [&] { return Raises<ArgNull>([&] { NativeInterface::AppsFlyerEventReport(nullptr); }); }},
        {"support page", [&] { return Raises<ArgNull>([&] { NativeInterface::ShowAIHelp(nullptr); }); }},
        {"crash key", [&] { return Raises<ArgNull>([&] { NativeInterface::SetFirebaseCrashCustomKey(nullptr); }); }},
        {"crash exception",
         [&] { return Raises<ArgNull>([&] { NativeInterface::ReportFirebaseCrashException(nullptr); }); }},
        {"server language",
         [&] { return Raises<ArgRange>([&] { NativeInterface::SetServerLanguage(ServerLanguage{34}, ignore); }); }},
        {"support event",
         [&] {
             // An enum variable can hold a number without an enumerator, such as -1 here or 34
             // above; having no name to send, it is refused as out of range.
             return Raises<ArgRange>(
                 [&] { NativeInterface::RegisterAIHelpEventListener(AiHelpEventType{-1}, [](auto, auto&) {}); });
         }},
    };
    NativeInterface::Init();
    // Calls and lines from Init are dropped once, before the loop; after that each case must leave
    // both lists empty for the next one.
    TakeSdkCalls();
    logLines.Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.raises());
        EXPECT_THAT(TakeSdkCalls(), IsEmpty());
        EXPECT_THAT(logLines.Take(), IsEmpty());
        Testing::ExpectKept({});
    }
}

// Every operation of the bare interface, in slot order.
TEST(ISDKInterfaceTest, EveryDefaultRaisesNotImplemented) {
    using I = ISDKInterface;
    // Overrides nothing, so each call lands in the interface's own default. It compiles because
    // none of the operations is pure virtual.
    struct Bare final : I {};
    const std::function<void(I&)> operations[] = {
        [](I& s) { s.Init(); },
        [](I& s) { s.InitSDK(TextCallback()); },
        [](I& s) { s.InitSDK(nullptr, {}); },
        [](I& s) { s.UpdateServerUrl({}); },
        [](I& s) { s.SilentLogin({}); },
        [](I& s) { s.Login({}); },
        [](I& s) { s.LoginByType(nullptr, {}); },
        [](I& s) { s.SendCode(nullptr, {}); },
        [](I& s) { s.Charge(nullptr, {}); },
        [](I& s) { s.Pay(nullptr, {}); },
        [](I& s) { s.GetLocalProductInfo({}); },
        [](I& s) { s.SetPushResultHandler({}, {}); },
        [](I& s) { s.AppsFlyerEventReport(nullptr); },
        [](I& s) { s.Logout({}); },
        [](I& s) { s.LogoutChannel(nullptr, {}); },
        [](I& s) { s.ExitGame({}); },
        [](I& s) { s.GetAppsFlyerDeviceId({}); },
        [](I& s) { s.SetAppsFlyerCommonParam(nullptr); },
        [](I& s) { s.SetFirebaseUserProperty(nullptr); },
        [](I& s) { s.SetFirebaseCommonParam(nullptr); },
        [](I& s) { s.FirebaseEventReport(nullptr); },
        [](I& s) { s.CanBindList({}); },
        [](I& s) { s.AlreadyBindList({}); },
        [](I& s) { s.Check(nullptr, {}); },
        [](I& s) { s.Bind(nullptr, {}); },
        [](I& s) { s.GetBindUserList(nullptr, {}); },
        [](I& s) { s.GAProfileTrack(nullptr); },
        [](I& s) { s.GAEventTrack(nullptr); },
        [](I& s) { s.SetGACommonParam(nullptr); },
        [](I& s) { s.SetLocalDeliverListener({}); },
        [](I& s) { s.RequestNotificationPermission(); },
        [](I& s) { s.SetCertificationListener({}); },
        [](I& s) { s.Certificate({}, {}); },
        [](I& s) { s.GetCertificationInfo(); },
        [](I& s) { s.ReCertificate({}, {}); },
        [](I& s) { s.RefreshCertification(); },
        [](I& s) { s.IsCertificationEnable(); },
        [](I& s) { s.SetServerLanguage(ServerLanguage::en_US, {}); },
        [](I& s) { s.GetDeviceId({}); },
        [](I& s) { s.LiveDetect({}, {}); },
        [](I& s) { s.RequestWXAuthorize({}); },
        [](I& s) { s.GetWXAuthInfo({}); },
        [](I& s) { s.GetYiDunCaptcha({}, {}); },
        [](I& s) { s.GetAPIVersion({}); },
        [](I& s) { s.HasGeneratedGuest({}); },
        [](I& s) { s.SetPrivacy({}, {}); },
        [](I& s) { s.SetDefaultShareInfo({}, {}); },
        [](I& s) { s.Share({}, {}); },
        [](I& s) { s.GetShareInfoFromMarketService({}); },
        [](I& s) { s.GetAdInfoFromMarketService({}, {}); },
        [](I& s) { s.TxAdSDKReport({}); },
        [](I& s) { s.SetWxUserInfo({}, {}); },
        [](I& s) { s.ResetUserInfo({}, {}); },
        [](I& s) { s.GetUserInfo({}, {}); },
        [](I& s) { s.GetLiveInfo({}); },
        [](I& s) { s.SetConfig({}, {}); },
        [](I& s) { s.IsWxInstalled({}); },
        [](I& s) { s.ShowAIHelp(nullptr); },
        [](I& s) { s.SetLoginUserInfo(nullptr); },
        [](I& s) { s.LogoutAIHelp(); },
        [](I& s) { s.FetchAIHelpUnreadMessageCount(); },
        [](I& s) { s.RegisterAIHelpEventListener(AiHelpEventType::MESSAGE_ARRIVAL, {}); },
        [](I& s) { s.SetFirebaseCrashCustomKey(nullptr); },
        [](I& s) { s.ReportFirebaseCrashLog(nullptr); },
        [](I& s) { s.SetFirebaseCrashUserIdentifier(nullptr); },
        [](I& s) { s.ReportFirebaseCrashException(nullptr); },
        [](I& s) { s.ShowCollectUserInfo(); },
        [](I& s) { s.ShowCollectThirdInfo(); },
        [](I& s) { s.GetCustomKeyValue({}, {}); },
    };
    // Guards against an operation left out of the list, which the loop below could not notice.
    ASSERT_EQ(std::size(operations), 69u);
    Bare bare;
    for (std::size_t slot = 0; slot < std::size(operations); ++slot) {
        // Slots are counted from 1, the array from 0, so a failure in the first lambda is reported
        // as slot 1.
        SCOPED_TRACE(slot + 1);
        // The arguments are mostly null or empty, so the default has to raise this exception
        // before it looks at them. EXPECT lets the loop go on and report all the slots that fail.
        EXPECT_THROW(operations[slot](bare), Framework::NotImplementedException);
    }
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
