/*
 * Lists, as data, what each SDK operation is expected to send across the Java bridge, where its
 * callbacks are kept and how the answers return. RunSlot takes one row at a time: it runs the
 * row's call with a fresh Recorder, which hands recording callbacks to NativeInterface, then
 * compares the Java call, the log line and the kept callbacks with the row. Only after that are
 * the answers driven and matched, by position, with what the Recorder heard. The helpers in Slots
 * build rows from defaults that mean "nothing crosses, nothing is kept, nothing is heard", so a
 * row states just its departures from that. CallLine derives the expected log text from the same
 * row, which keeps the method name and texts in one place.
 */
#pragma once

#include "sdk/SdkCallbacks.h"
#include "sdk/operations/NativeInterface.h"
#include "sdk/records/BindEventBuilder.h"
#include "sdk/records/InitEventBuilder.h"
#include "sdk/records/LoginEventBuilder.h"
#include "sdk/records/PayEventBuilder.h"
#include "sdk/records/crash/FirebaseCrashCustomKeyBuilder.h"
#include "sdk/records/crash/FirebaseCrashExceptionTypeBuilder.h"
#include "sdk/records/crash/FirebaseCrashLogBuilder.h"
#include "sdk/records/crash/FirebaseCrashUserIdentifierBuilder.h"
#include "sdk/records/report/ReportEventBuilder.h"
#include "sdk/records/support/AIHelpSetLoginUserInfoTypeBuilder.h"
#include "sdk/records/support/AIHelpShowTypeBuilder.h"
#include "sdk/reply/NativeCallBack.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace EngineSdkConverter::SDK::Testing {

// The callbacks a slot's operation is given: each records what it hears,
// where, and under the name the table gives it. They share their record
// with the recorder, so one that outlives it (an unanswered one-shot entry)
// records into nothing that has gone.
class Recorder {
public:
    // One callback invocation. RunSlot compares the fields with the reply at the same position,
    // and the thread with the engine's main thread unless the reply opts out.
    struct Heard {
        std::string by;
        std::string text;
        std::thread::id thread;
    };

    // The lambda holds its own share of the state and its own name, so it stays valid after this
    // Recorder is destroyed. An operation with two callbacks needs distinct names to tell them
    // apart: row 12 uses "onReceive" and "onClick", and a swap would show up as a wrong name.
    TextCallback Text(std::string by = "callback") const {
        return [state = mState, by = std::move(by)](std::string_view text) { state->Add(by, text); };
    }
    // Confirms every delivery at once.
    DeliverResultCallback Deliver() const {
        // The parameter is recorded before confirm runs, and Add has released its lock by then, so
        // confirm never runs under the recorder's mutex. RunSlot relies on both effects: it first
        // waits for the count to rise, then for the confirmation of this same parameter. The
        // cancel action is ignored.
        return [state = mState](std::string_view param, const ConfirmAction& confirm, const CancelAction&) {
            state->Add("callback", param);
            confirm();
        };
    }
    // Only the JSON text is recorded; the Java object that comes with it is ignored. It is heard
    // under "callback", the default name in Reply, so row 62 needs no name of its own.
    AIHelpEventCallback AIHelp() const {
        return
            [state = mState](std::string_view jsonData, const Java::JavaObject&) { state->Add("callback", jsonData); };
    }

    // Hands over everything heard so far, in order of arrival, and leaves the record empty. A
    // second call returns only what came in between.
    std::vector<Heard> Take() const {
        std::lock_guard lock(mState->mutex);
        return std::exchange(mState->heard, {});
    }
    // Looks without clearing, so it can be polled between frames until enough answers have
    // arrived. It takes the lock because a callback may be recording on another thread meanwhile.
    std::size_t Count() const {
        std::lock_guard lock(mState->mutex);
        return mState->heard.size();
    }

private:
    // Lives apart from Recorder so that callbacks can share ownership of it. The mutex guards the
    // list, since the delivery handler of row 30 may record from a thread other than the one that
    // polls.
    struct State {
        // The text is copied because a string_view need not outlast the callback. The thread id is
        // that of the caller, which is the thread the answer was delivered on.
        void Add(const std::string& by, std::string_view text) {
            std::lock_guard lock(mutex);
            heard.push_back({by, std::string(text), std::this_thread::get_id()});
        }
        std::mutex mutex;
        std::vector<Heard> heard;
    };
    // Copies of a Recorder share one record. Being a pointer, it also lets the const methods above
    // change the state, so a row's call can take the Recorder by const reference.
    std::shared_ptr<State> mState = std::make_shared<State>();
};

// The call families as the call layer's log lines name them.
enum class Family {
    // Has two uses: a Java call without arguments, as in row 31, and the default for rows that
    // call no Java method. What tells them apart is javaMethod, not the family.
    None,
    NoneReturn,
    // One, two and three texts are separate families here but share the log prefix
    // "invokeWithParams: ".
    Params,
    TwoParams,
    ThreeParams,
    // The single text is the name of the reply Java is to answer with, such as "LogoutResult" in
    // row 14.
    Callback,
    // Two texts: both are reply names in row 12, while rows 24, 25 and 56 send data first and the
    // reply name second.
    TwoCallback,
    // In the table's rows this is one data text followed by the reply name.
    All,
    // The argument is a listener proxy alone; JavaObjectWithText puts a text before it. For both,
    // the log line ends after the method name.
    JavaObject,
    JavaObjectWithText,
    // Logged as "invokeWithOneReturn: ", so the enumerator and its prefix do not match word for
    // word. Row 69 is its user, with a key and a default value.
    TwoReturn
};

// One way an answer comes back.
struct Reply {
    // Listener is the one road RunSlot prepares before the call, by scripting the answer the
    // listener will be told. Whatever the road, the texts sent are collected after the call
    // through the backend's Answer.
    enum class Road {
        Named,     // a named reply of the receiver
        Generic,   // the generic reply, under its method
        Request,   // a listener proxy answering the request it came with
        Listener,  // a listener proxy, told of an event later
    };
    // Rows fill this struct by position, so the order of the fields is part of how the table is
    // written: road, name, by, onMainThread.
    Road road = Road::Named;
    // The reply method, the generic reply's method, or the proxy method Java calls.
    std::string name{};
    // Which of the operation's callbacks hears it.
    std::string by = "callback";
    // The local-delivery handler is called on the SDK's thread.
    bool onMainThread = true;
};

// Where an operation keeps its callbacks.
struct Kept {
    // Addresses of the receiver's static callback slots. The check works both ways: the slots
    // listed must hold a callback and every other named reply's slot must be empty, so an
    // operation that fills an extra slot fails its row.
    std::vector<TextCallback*> slots{};
    // Whether setDeliverResultCallback must be set after the call; when false it must be empty.
    bool deliverHandler = false;
    // The method name of the generic reply that the callback waits for. In the rows that use it,
    // it equals the reply's name and the last text sent to Java, for example "Check" in row 24.
    std::string oneShot{};
    // Empty means the map must hold no entry at all; otherwise it must hold exactly one, under
    // this key.
    std::string proxy{};  // key in NativeCallBack::callbacks
    // Compared with the interface name of the proxy found under the key above. Leave it empty when
    // there is no proxy.
    std::string proxyInterface{};
};

// What a returning operation gives when Java returns `javaReturns`.
struct Returns {
    // Scripted into the backend before the operation runs, since the result is needed during the
    // call.
    std::optional<std::string> javaReturns{};
    // Compared with the text the row's call gives, so a result that is not text must be converted
    // first: row 37 turns its bool into "true" or "false".
    std::string operationReturns{};
};

// An aggregate that Row fills by position for its first eight fields; the wrappers set the last
// three by name. A row with `returns` or with a Listener reply must also have a javaMethod,
// because RunSlot dereferences it while scripting the answer.
struct SlotCase {
    // Shown in failure traces beside the operation name, which alone is not unique: rows 2 and 3
    // are both "InitSDK".
    int slot = 0;
    std::string operation{};
    // Calls the operation through NativeInterface; a returning one gives its result as text.
    std::function<std::optional<std::string>(const Recorder&)> call{};
    // None: nothing crosses the bridge.
    std::optional<std::string> javaMethod{};
    // Used by CallLine to pick the log prefix; it does not affect which texts are expected on the
    // Java side.
    Family family = Family::None;
    // The texts Java receives, in order; a listener proxy as "proxy:<interface>".
    std::vector<std::optional<std::string>> texts{};
    // The state expected right after the call, before Java answers. The default demands that
    // nothing is kept.
    Kept kept{};
    // Order matters: the reply at index i is matched with the i-th callback heard and the i-th
    // text sent. An empty list means that one more frame must pass without any callback being
    // heard.
    std::vector<Reply> replies{};
    // When unset, the call must give an empty optional, which is what Does supplies.
    std::optional<Returns> returns{};
    // Calls Init first.
    bool initialises = false;
    // Raises NotImplementedException.
    bool unsupported = false;
};

// The 69 slots, in order.
inline const std::vector<SlotCase>& SlotTable();

// The log line of the call layer for a row that crosses the bridge.
inline std::string CallLine(const SlotCase& row);

namespace Slots {

using CB = NativeCallBack;
using NI = NativeInterface;
using Road = Reply::Road;

// Each interface name is used twice in a row: through Proxy in the texts, and plainly in Held as
// the interface of the kept proxy. Sharing the constant keeps the two from drifting apart.
inline constexpr const char* kDeliverListener = "com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener";
// The `$` joins a nested Java interface to its enclosing one, as in the name the JVM uses for
// class lookup; a dot there would name a different class.
inline constexpr const char* kInfoChanged =
    "com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface$SurveyInfoChanged";
inline constexpr const char* kSurveyResult = "com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface$Result";
inline constexpr const char* kAiHelpListener =
    "com.corvel.sdk.sdk_inter_layer.interfaces.RegisterAiHelpAsyncEventListener";

// Gives the form in which a listener proxy is written among a row's texts, where there is no plain
// text to compare.
inline std::string Proxy(const char* javaInterface) { return std::string("proxy:") + javaInterface; }

// The parameters are added in list order, and the expected JSON in the rows has the same order:
// stage then stars in row 21. Values are added as strings, so 3 appears as "3" with quotes, and an
// empty list is expected as "{}" in row 20.
inline std::shared_ptr<ReportEventBuilder::ReportEvent> Report(
    std::optional<std::string> typeName, std::optional<std::string> eventName,
    std::initializer_list<std::pair<const char*, const char*>> parameters) {
    ReportEventBuilder builder;
    builder.setTypeName(std::move(typeName)).setEventName(std::move(eventName));
    for (const auto& [key, value] : parameters) builder.addReportEvent(std::string(key), std::string(value));
    return builder.Build();
}

// How much of this record crosses depends on the operation: rows 7 and 15 expect the bare login
// type, while row 8 expects the JSON object {"loginType":"phoneCode"}.
inline std::shared_ptr<LoginEventBuilder::LoginEvent> Login(std::string type) {
    return LoginEventBuilder().SetLoginType(std::move(type)).Build();
}

// The three values differ so that a row shows which field was sent: Check and Bind expect
// "hwGoogle", GetBindUserList expects the phone number, and the user id appears in no expected
// text.
inline std::shared_ptr<BindEventBuilder::BindEvent> BindRecord() {
    auto record = BindEventBuilder().SetLoginType("hwGoogle").SetUserId("u-1").Build();
    record->phoneNumber = "+1-555-0100";
    return record;
}

// The charge service is the one value that varies. Row 9 passes "google" and expects it unchanged,
// while row 10 passes "auto" and expects an empty string in the JSON.
inline std::shared_ptr<PayEventBuilder::PayEvent> PayRecord(std::optional<std::string> chargeService) {
    return PayEventBuilder()
        .SetProductId("gems_small")
        .SetProductName("Gems")
        .SetProductCount("2")
        .SetChargeService(std::move(chargeService))
        .SetGameOrderId("order-77")
        .Build();
}

// Mirrors the values and field order of PayRecord, so a change to one needs the same change in the
// other. The charge service is inserted without JSON escaping and must therefore contain no quotes
// or backslashes.
inline std::string PayJson(const char* chargeService) {
    return std::string(R"({"productId":"gems_small","productName":"Gems","productCount":"2","chargeService":")") +
           chargeService + R"(","gameOrderId":"order-77"})";
}

// An operation that returns nothing.
template <class F>
std::function<std::optional<std::string>(const Recorder&)> Does(F call) {
    // Keeps a copy of the callable, so the row does not depend on the temporary it was built from.
    // An exception from the call passes straight through, which the Unsupported rows need for
    // their expected throw.
    return [call](const Recorder& r) {
        call(r);
        return std::optional<std::string>();
    };
}

// For callbacks kept in named slots. Row 3 lists two, because the record's own callback is kept
// beside the one passed as an argument.
inline Kept Slot(std::initializer_list<TextCallback*> slots) { return {slots, false, {}, {}, {}}; }
// Leaves the slots and the proxy empty, so the row also demands that no named slot is filled and
// no proxy is registered.
inline Kept OneShot(std::string key) { return {{}, false, std::move(key), {}, {}}; }
// For a listener proxy kept by key. The flag is true in row 30 alone, where the handler is also
// kept in setDeliverResultCallback.
inline Kept Held(std::string key, const char* javaInterface, bool deliverHandler = false) {
    return {{}, deliverHandler, {}, std::move(key), javaInterface};
}

// A single answer heard by "callback" on the main thread. Operations with several callbacks, or
// with a listener, spell out their replies instead.
inline std::vector<Reply> Named(std::string name) { return {{Road::Named, std::move(name)}}; }
// Same defaults as Named, but the name is the method carried by the generic reply.
inline std::vector<Reply> Generic(std::string name) { return {{Road::Generic, std::move(name)}}; }

using Call = std::function<std::optional<std::string>(const Recorder&)>;

// Stopping after the call means that no Java method may be invoked. Row 6 does so: its Login is
// given a callback, yet the row expects nothing to cross, nothing to be kept and no answer.
inline SlotCase Row(int slot, std::string operation, Call call, std::optional<std::string> javaMethod = {},
                    Family family = Family::None, std::vector<std::optional<std::string>> texts = {}, Kept kept = {},
                    std::vector<Reply> replies = {}) {
    // Positional, so it must follow the field order of SlotCase; the fields after `replies` keep
    // their defaults.
    return {slot,   std::move(operation), std::move(call), std::move(javaMethod),
            family, std::move(texts),     std::move(kept), std::move(replies)};
}
// The wrappers take a finished row by value and return it changed, so they can be nested around
// Row without touching its parameter list.
inline SlotCase Initialising(SlotCase row) {
    row.initialises = true;
    return row;
}
// Adds both halves of a return value: what Java is scripted to give and what the operation must
// make of it.
inline SlotCase Returning(Returns returns, SlotCase row) {
    row.returns = std::move(returns);
    return row;
}
// Beyond the exception, the row demands that nothing was sent, logged or kept, since it has no
// Java method and an empty Kept.
inline SlotCase Unsupported(int slot, std::string operation, Call call) {
    SlotCase row = Row(slot, std::move(operation), std::move(call));
    row.unsupported = true;
    return row;
}

}  // namespace Slots

inline const std::vector<SlotCase>& SlotTable() {
    using namespace Slots;
    // Built once, on the first call, and shared read-only afterwards. The lambdas capture nothing
    // and receive their Recorder when run, so one row can be run repeatedly with fresh records.
    // Where a call passes `{}` as its data, the expected text is "{}". Java method names are
    // written out because they can differ from the operation: GetLocalProductInfo calls
    // getSkuDetailList.
    static const std::vector<SlotCase> table = {
        Initialising(Row(1, "Init", Does([](auto&) { NI::Init(); }))),
        Initialising(Row(2, "InitSDK", Does([](auto& r) { NI::InitSDK(r.Text()); }), "init", Family::All,
                         {R"({"serverURL":null,"autoLogoutCallback":null})", "InitResult"},
                         Slot({&CB::initResultCallback}), Named("InitResult"))),
        Initialising(Row(3, "InitSDK", Does([](auto& r) {
                             auto record = InitEventBuilder().SetServerURL("http://127.0.0.1:8080/sdk").Build();
                             // A callback cannot travel as text, so the expected JSON shows null
                             // for it; the callback must turn up in autoLogoutResultCallback
                             // instead. Its separate name would expose it if it were called by
                             // mistake when InitResult arrives.
                             record->autoLogoutCallback = r.Text("autoLogout");
                             NI::InitSDK(record, r.Text());
                         }),
                         "init", Family::All,
                         {R"({"serverURL":"http://127.0.0.1:8080/sdk","autoLogoutCallback":null})", "InitResult"},
                         Slot({&CB::initResultCallback, &CB::autoLogoutResultCallback}), Named("InitResult"))),
        Row(4, "UpdateServerUrl", Does([](auto&) { NI::UpdateServerUrl("http://127.0.0.1:8080/next"); }),
            "updateServerUrl", Family::Params, {"http://127.0.0.1:8080/next"}),
        Row(5, "SilentLogin", Does([](auto& r) { NI::SilentLogin(r.Text()); }), "silentLogin", Family::Callback,
            {"SilentLoginResult"}, Slot({&CB::silentLoginResultCallback}), Named("SilentLoginResult")),
        Row(6, "Login", Does([](auto& r) { NI::Login(r.Text()); })),
        Row(7, "LoginByType", Does([](auto& r) { NI::LoginByType(Login("hwGuest"), r.Text()); }), "loginByType",
            Family::All, {"hwGuest", "LoginResult"}, Slot({&CB::loginResultCallback}), Named("LoginResult")),
        Row(8, "SendCode", Does([](auto& r) { NI::SendCode(Login("phoneCode"), r.Text()); }), "sendCode", Family::All,
            {R"({"loginType":"phoneCode"})", "SendCodeResult"}, Slot({&CB::sendCodeResultCallback}),
            Named("SendCodeResult")),
        Row(9, "Charge", Does([](auto& r) { NI::Charge(PayRecord("google"), r.Text()); }), "charge", Family::TwoParams,
            {PayJson("google"), "ChargeResult"}, Slot({&CB::chargeResultCallback}), Named("ChargeResult")),
        Row(10, "Pay", Does([](auto& r) { NI::Pay(PayRecord("auto"), r.Text()); }), "pay", Family::All,
            {PayJson(""), "PayResult"}, Slot({&CB::payResultCallback}), Named("PayResult")),
        Row(11, "GetLocalProductInfo", Does([](auto& r) { NI::GetLocalProductInfo(r.Text()); }), "getSkuDetailList",
            Family::Callback, {"GetLocalProductInfoResult"}, Slot({&CB::getLocalProductInfoCallback}),
            Named("GetLocalProductInfoResult")),
        Row(12, "SetPushResultHandler",
            Does([](auto& r) { NI::SetPushResultHandler(r.Text("onReceive"), r.Text("onClick")); }),
            "setMessageListener", Family::TwoCallback, {"onPushResultReceive", "onPushResultClick"},
            Slot({&CB::onPushResultReceiveCallback, &CB::onPushResultClickCallback}),
            {{Road::Named, "onPushResultReceive", "onReceive"}, {Road::Named, "onPushResultClick", "onClick"}}),
        Row(13, "AppsFlyerEventReport", Does([](auto&) {
                // The type "track" is given but not expected on the Java side: only the event name
                // and the parameters cross. Row 28 passes the same report and expects all three.
                NI::AppsFlyerEventReport(Report("track", "level_up", {{"level", "3"}}));
            }),
            "appsFlyerEventReport", Family::TwoParams, {"level_up", R"({"level":"3"})"}),
        Row(14, "Logout", Does([](auto& r) { NI::Logout(r.Text()); }), "logout", Family::Callback, {"LogoutResult"},
            Slot({&CB::logoutResultCallback}), Named("LogoutResult")),
        Row(15, "LogoutChannel", Does([](auto& r) { NI::LogoutChannel(Login("hwFacebook"), r.Text()); }),
            "clearChannelLoginState", Family::All, {"hwFacebook", "LogoutChannelResult"},
            Slot({&CB::logoutChannelResultCallback}), Named("LogoutChannelResult")),
        Row(16, "ExitGame", Does([](auto& r) { NI::ExitGame(r.Text()); }), "exitGame", Family::Callback,
            {"ExitGameResult"}, Slot({&CB::exitGameResultCallback}), Named("ExitGameResult")),
        Row(17, "GetAppsFlyerDeviceId", Does([](auto& r) { NI::GetAppsFlyerDeviceId(r.Text()); }),
            "getAppsFlyerDeviceId", Family::Callback, {"GetAFDeviceId"}, Slot({&CB::getAFDeviceIdCallback}),
            Named("GetAFDeviceId")),
        Initialising(Row(18, "SetAppsFlyerCommonParam", Does([](auto&) {
                             // Type and event name are left out because the common-parameter
                             // operations expect only the parameters as one JSON text.
                             NI::SetAppsFlyerCommonParam(Report({}, {}, {{"channel", "double"}}));
                         }),
                         "setAppsFlyerCommonParam", Family::Params, {R"({"channel":"double"})"})),
        Row(19, "SetFirebaseUserProperty", Does([](auto&) {
                NI::SetFirebaseUserProperty(Report({}, {}, {{"vip", "2"}}));
            }),
            "setFirebaseUserProperty", Family::Params, {R"({"vip":"2"})"}),
        Initialising(Row(20, "SetFirebaseCommonParam",
                         Does([](auto&) { NI::SetFirebaseCommonParam(Report({}, {}, {})); }), "setFirebaseCommonParam",
                         Family::Params, {"{}"})),
        Row(21, "FirebaseEventReport", Does([](auto&) {
                NI::FirebaseEventReport(Report("game", "battle_won", {{"stage", "4-2"}, {"stars", "3"}}));
            }),
            "firebaseEventReport", Family::TwoParams, {"battle_won", R"({"stage":"4-2","stars":"3"})"}),
        Row(22, "CanBindList", Does([](auto& r) { NI::CanBindList(r.Text()); }), "canBindList", Family::Callback,
            {"CanBindListResult"}, Slot({&CB::canBindListResultCallback}), Named("CanBindListResult")),
        Row(23, "AlreadyBindList", Does([](auto& r) { NI::AlreadyBindList(r.Text()); }), "alreadyBindList",
            Family::Callback, {"AlreadyBindListResult"}, Slot({&CB::alreadyBindListResultCallback}),
            Named("AlreadyBindListResult")),
        Row(24, "Check", Does([](auto& r) { NI::Check(BindRecord(), r.Text()); }), "check", Family::TwoCallback,
            {"hwGoogle", "Check"}, OneShot("Check"), Generic("Check")),
        Row(25, "Bind", Does([](auto& r) { NI::Bind(BindRecord(), r.Text()); }), "bind", Family::TwoCallback,
            {"hwGoogle", "Bind"}, OneShot("Bind"), Generic("Bind")),
        Row(26, "GetBindUserList", Does([](auto& r) { NI::GetBindUserList(BindRecord(), r.Text()); }), "userBindList",
            Family::All, {"+1-555-0100", "UserBindListResult"}, Slot({&CB::userBindListResultCallback}),
            Named("UserBindListResult")),
        Row(27, "GAProfileTrack", Does([](auto&) {
                // The reverse of row 13: here the type is the first text sent, and the event name
                // is left out.
                NI::GAProfileTrack(Report("profile_set", {}, {{"nickname", "Ana"}}));
            }),
            "gaProfileTrack", Family::TwoParams, {"profile_set", R"({"nickname":"Ana"})"}),
        Initialising(Row(28, "GAEventTrack", Does([](auto&) {
                             NI::GAEventTrack(Report("track", "level_up", {{"level", "3"}}));
                         }),
                         "gaEventTrack", Family::ThreeParams, {"track", "level_up", R"({"level":"3"})"})),
        Row(29, "SetGACommonParam", Does([](auto&) {
                NI::SetGACommonParam(Report({}, {}, {{"server", "s1"}}));
            }),
            "setGACommonParam", Family::Params, {R"({"server":"s1"})"}),
        Initialising(Row(30, "SetLocalDeliverListener", Does([](auto& r) { NI::SetLocalDeliverListener(r.Deliver()); }),
                         "setLocalDeliverListener", Family::JavaObject, {Proxy(kDeliverListener)},
                         Held("setLocalDeliverListener", kDeliverListener, true),
                         {{Road::Listener, "notifyDeliver", "callback", false}})),
        Row(31, "RequestNotificationPermission", Does([](auto&) { NI::RequestNotificationPermission(); }),
            "requestNotificationPermission", Family::None),
        Row(32, "SetCertificationListener", Does([](auto& r) { NI::SetCertificationListener(r.Text()); }),
            "setCertificationListener", Family::JavaObject, {Proxy(kInfoChanged)},
            Held("setCertificationListener", kInfoChanged), {{Road::Listener, "onSuccess"}}),
        Row(33, "Certificate", Does([](auto& r) { NI::Certificate({}, r.Text()); }), "certificate",
            Family::JavaObjectWithText, {"{}", Proxy(kSurveyResult)}, Held("certificate", kSurveyResult),
            {{Road::Request, "onSuccess"}}),
        Returning(Returns{"certified \xE2\x9C\x93", "certified \xE2\x9C\x93"},
                  Row(
                      34, "GetCertificationInfo", [](auto&) { return NI::GetCertificationInfo(); },
                      "getCertificationInfo", Family::NoneReturn)),
        Row(35, "ReCertificate", Does([](auto& r) { NI::ReCertificate({}, r.Text()); }), "reCertificate",
            Family::JavaObjectWithText, {"{}", Proxy(kSurveyResult)}, Held("reCertificate", kSurveyResult),
            {{Road::Request, "onSuccess"}}),
        Row(36, "RefreshCertification", Does([](auto&) { NI::RefreshCertification(); }), "refreshCertificate",
            Family::None),
        Returning(Returns{"true", "true"},
                  Row(
                      37, "IsCertificationEnable",
                      [](auto&) { return std::optional<std::string>(NI::IsCertificationEnable() ? "true" : "false"); },
                      "isCertificationEnable", Family::NoneReturn)),
        Row(38, "SetServerLanguage", Does([](auto& r) { NI::SetServerLanguage(ServerLanguage::en_US, r.Text()); }),
            "setServerLanguage", Family::All, {"en_US", "SetServerLanguageResult"},
            Slot({&CB::setServerLanguageResultCallback}), Named("SetServerLanguageResult")),
        Row(39, "GetDeviceId", Does([](auto& r) { NI::GetDeviceId(r.Text()); }), "getDeviceInfo", Family::Callback,
            {"GetDeviceIdResult"}, Slot({&CB::getDeviceIdResultCallback}), Named("GetDeviceIdResult")),
        Row(40, "LiveDetect", Does([](auto& r) { NI::LiveDetect({}, r.Text()); }), "liveDetect", Family::All,
            {"{}", "LiveDetectResult"}, Slot({&CB::liveDetectResultCallback}), Named("LiveDetectResult")),
        Row(41, "RequestWXAuthorize", Does([](auto& r) { NI::RequestWXAuthorize(r.Text()); }), "requestWXAuthorize",
            Family::Callback, {"RequestWXAuthorizeResult"}, Slot({&CB::requestWXAuthorizeResultCallback}),
            Named("RequestWXAuthorizeResult")),
        Row(42, "GetWXAuthInfo", Does([](auto& r) { NI::GetWXAuthInfo(r.Text()); }), "getWXAuthInfo", Family::Callback,
            {"GetWXAuthInfoResult"}, Slot({&CB::getWXAuthInfoResultCallback}), Named("GetWXAuthInfoResult")),
        Row(43, "GetYiDunCaptcha", Does([](auto& r) { NI::GetYiDunCaptcha({}, r.Text()); }), "getYiDunCaptcha",
            Family::All, {"{}", "GetYiDunCaptchaResult"}, Slot({&CB::getYiDunCaptchaResultCallback}),
            Named("GetYiDunCaptchaResult")),
        Row(44, "GetAPIVersion", Does([](auto& r) { NI::GetAPIVersion(r.Text()); }), "getAPIVersion", Family::Callback,
            {"GetAPIVersionResult"}, Slot({&CB::getAPIVersionResultCallback}), Named("GetAPIVersionResult")),
        Row(45, "HasGeneratedGuest", Does([](auto& r) { NI::HasGeneratedGuest(r.Text()); }), "hasGeneratedGuest",
            Family::Callback, {"HasGeneratedGuestResult"}, Slot({&CB::hasGeneratedGuestResultCallback}),
            Named("HasGeneratedGuestResult")),
        Row(46, "SetPrivacy", Does([](auto& r) { NI::SetPrivacy({}, r.Text()); }), "setPrivacy", Family::All,
            {"{}", "SetPrivacyResult"}, Slot({&CB::setPrivacyResultCallback}), Named("SetPrivacyResult")),
        Unsupported(47, "SetDefaultShareInfo", Does([](auto& r) { NI::SetDefaultShareInfo({}, r.Text()); })),
        Row(48, "Share", Does([](auto& r) { NI::Share({}, r.Text()); }), "share", Family::All, {"{}", "ShareResult"},
            Slot({&CB::shareResultCallback}), Named("ShareResult")),
        Unsupported(49, "GetShareInfoFromMarketService",
                    Does([](auto& r) { NI::GetShareInfoFromMarketService(r.Text()); })),
        Unsupported(50, "GetAdInfoFromMarketService",
                    Does([](auto& r) { NI::GetAdInfoFromMarketService(r.Text(), r.Text("newCallback")); })),
        Unsupported(51, "TxAdSDKReport", Does([](auto&) { NI::TxAdSDKReport({}); })),
        Unsupported(52, "setWxUserInfo", Does([](auto& r) { NI::setWxUserInfo({}, r.Text()); })),
        Row(53, "ResetUserInfo", Does([](auto& r) { NI::ResetUserInfo({}, r.Text()); }), "resetUserInfo", Family::All,
            {"{}", "ResetUserInfoResult"}, Slot({&CB::resetUserInfoResultCallback}), Named("ResetUserInfoResult")),
        Row(54, "GetUserInfo", Does([](auto& r) { NI::GetUserInfo({}, r.Text()); }), "getUserInfo", Family::All,
            {"{}", "GetUserInfoResult"}, Slot({&CB::getUserInfoResultCallback}), Named("GetUserInfoResult")),
        Row(55, "GetLiveInfo", Does([](auto& r) { NI::GetLiveInfo(r.Text()); }), "getLiveInfo", Family::Callback,
            {"GetLiveInfoResult"}, Slot({&CB::getLiveInfoResultCallback}), Named("GetLiveInfoResult")),
        Row(56, "SetConfig", Does([](auto& r) { NI::SetConfig({}, r.Text()); }), "setConfig", Family::TwoCallback,
            {"{}", "SetConfig"}, OneShot("SetConfig"), Generic("SetConfig")),
        Row(57, "IsWxInstalled", Does([](auto& r) { NI::IsWxInstalled(r.Text()); }), "iswInstalled", Family::Callback,
            {"IsWxInstalled"}, OneShot("IsWxInstalled"), Generic("IsWxInstalled")),
        Row(58, "ShowAIHelp",
            Does([](auto&) { NI::ShowAIHelp(AIHelpShowTypeBuilder().SetEntranceId("E001").Build()); }), "showAIHelp",
            Family::Params, {R"({"entranceId":"E001","welcomeMsg":null})"}),
        Row(59, "SetLoginUserInfo", Does([](auto&) {
                // customData is deliberately not set: the expected JSON still carries the key,
                // with null, in its place between userName and tag. Row 58 shows the same for
                // welcomeMsg.
                NI::SetLoginUserInfo(AIHelpSetLoginUserInfoTypeBuilder()
                                         .SetUserId("u-77")
                                         .SetServerId("s1")
                                         .SetUserName("Ana")
                                         .SetTag("vip")
                                         .Build());
            }),
            "setLoginUserInfo", Family::Params,
            {R"({"userId":"u-77","serverId":"s1","userName":"Ana","customData":null,"tag":"vip"})"}),
        Row(60, "LogoutAIHelp", Does([](auto&) { NI::LogoutAIHelp(); }), "logoutAIHelp", Family::None),
        Row(61, "FetchAIHelpUnreadMessageCount", Does([](auto&) { NI::FetchAIHelpUnreadMessageCount(); }),
            "fetchAIHelpUnreadMessageCount", Family::None),
        Row(62, "RegisterAIHelpEventListener",
            Does([](auto& r) { NI::RegisterAIHelpEventListener(AiHelpEventType::MESSAGE_ARRIVAL, r.AIHelp()); }),
            "registerAiHelpAsyncEventListener", Family::JavaObjectWithText, {"MESSAGE_ARRIVAL", Proxy(kAiHelpListener)},
            Held("registerAiHelpAsyncEventListener", kAiHelpListener), {{Road::Listener, "onEvent"}}),
        Row(63, "SetFirebaseCrashCustomKey", Does([](auto&) {
                NI::SetFirebaseCrashCustomKey(FirebaseCrashCustomKeyBuilder().SetKey("level").SetValue("3").Build());
            }),
            "setFirebaseCrashCustomKey", Family::Params, {R"({"key":"level","value":"3"})"}),
        Row(64, "ReportFirebaseCrashLog", Does([](auto&) {
                NI::ReportFirebaseCrashLog(FirebaseCrashLogBuilder().SetMessage("opened shop").Build());
            }),
            "reportFirebaseCrashLog", Family::Params, {R"({"message":"opened shop"})"}),
        Row(65, "SetFirebaseCrashUserIdentifier", Does([](auto&) {
                NI::SetFirebaseCrashUserIdentifier(FirebaseCrashUserIdentifierBuilder().SetIdentifier("u-77").Build());
            }),
            "setFirebaseCrashUserIdentifier", Family::Params, {R"({"identifier":"u-77"})"}),
        Row(66, "ReportFirebaseCrashException", Does([](auto&) {
                // The expected text below uses the raw-string delimiter `json` because the stack
                // trace ends in `()` followed by a quote, and that pair would close a plain raw
                // string early.
                NI::ReportFirebaseCrashException(FirebaseCrashExceptionTypeBuilder()
                                                     .SetName("System.InvalidOperationException")
                                                     .SetMessage("boom")
                                                     .SetStackTrace("at Shop.Open()")
                                                     .Build());
            }),
            "reportFirebaseCrashException", Family::Params,
            {R"json({"name":"System.InvalidOperationException","message":"boom","stackTrace":"at Shop.Open()"})json"}),
        Row(67, "ShowCollectUserInfo", Does([](auto&) { NI::ShowCollectUserInfo(); }), "showCollectUserInfo",
            Family::None),
        Row(68, "ShowCollectThirdInfo", Does([](auto&) { NI::ShowCollectThirdInfo(); }), "showCollectThirdInfo",
            Family::None),
        Returning(Returns{"dark", "dark"},
                  Row(69, "GetCustomKeyValue", [](auto&) { return NI::GetCustomKeyValue("shop.theme", std::nullopt); },
                      "getCustomKeyValue", Family::TwoReturn, {"shop.theme", std::nullopt})),
    };
    return table;
}

// Joins prefix, method and texts with ": ". Row 13 gives `invokeWithParams: appsFlyerEventReport:
// level_up: {"level":"3"}`. RunSlot asks for the line only when the row has a Java method.
inline std::string CallLine(const SlotCase& row) {
    struct Form {
        Family family;
        const char* prefix;
        // False for the two proxy families, whose line stops after the method: row 33 gives
        // "invokeWithParamsAndJavaObject: certificate", without its "{}".
        bool showsTexts;
    };
    // One entry per Family value; a new family needs an entry here too.
    static constexpr Form kForms[] = {
        {Family::None, "invokeWithNone: ", true},
        {Family::NoneReturn, "invokeWithNoneReturn: ", true},
        {Family::Params, "invokeWithParams: ", true},
        {Family::TwoParams, "invokeWithParams: ", true},
        {Family::ThreeParams, "invokeWithParams: ", true},
        {Family::Callback, "invokeWithCallback: ", true},
        {Family::TwoCallback, "invokeWithTwoCallback: ", true},
        {Family::All, "invokeWithAll: ", true},
        {Family::JavaObject, "invokeWithJavaObject: ", false},
        {Family::JavaObjectWithText, "invokeWithParamsAndJavaObject: ", false},
        {Family::TwoReturn, "invokeWithOneReturn: ", true},
    };
    for (const Form& form : kForms) {
        if (form.family != row.family) continue;
        std::string line = form.prefix + row.javaMethod.value_or("");
        if (!form.showsTexts) return line;
        // A null text is written as nothing but still gets its separator, so row 69 ends in
        // "shop.theme: " with a trailing space. The log line therefore cannot tell null from an
        // empty text.
        for (const auto& text : row.texts) line += ": " + text.value_or("");
        return line;
    }
    // Reached for a family without an entry. The empty string cannot equal a logged line, as
    // RunSlot keeps only lines starting with "invoke", so such a row fails instead of passing
    // unnoticed.
    return {};
}

}  // namespace EngineSdkConverter::SDK::Testing
