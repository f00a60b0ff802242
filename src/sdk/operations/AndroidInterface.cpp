/*
 * Carries SDK operations to Java, naming the Java method as text and passing records as JSON or as
 * single fields. An operation that expects a reply first stores its callback in NativeCallBack,
 * then calls the bridge with the name under which the reply comes back. The named callback fields
 * are shared by all calls, so a second call of the same operation replaces a callback still
 * waiting. Listener registrations hand over a proxy object instead, which NativeCallBack keeps
 * alive. A few queries skip callbacks and return Java's answer directly.
 */
#include "sdk/operations/AndroidInterface.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/services/Console.h"
#include "sdk/JavaBridgeUtils.h"
#include "sdk/SecretMask.h"
#include "sdk/records/RecordJson.h"
#include "sdk/reply/AIHelpCallback.h"
#include "sdk/reply/CertificationInfoChangedCallbackType.h"
#include "sdk/reply/CertificationSetCallbackType.h"
#include "sdk/reply/DeliverListenerProxy.h"
#include "sdk/reply/NativeCallBack.h"
#include "sdk/reply/ReCertificationSetCallbackType.h"

#include <utility>

namespace EngineSdkConverter::SDK {

namespace {

using Utils = JavaBridgeUtils;
using CB = NativeCallBack;
using Text = ISDKInterface::Text;

// Turns a null record into an ArgumentNullException that carries the parameter's name. The
// reference points into the caller's record, so it is valid while that shared pointer holds it.
template <class R>
R& Required(const std::shared_ptr<R>& record, const char* name) {
    if (!record) throw Framework::ArgumentNullException(name);
    return *record;
}

// An unset field stays unset instead of turning into empty text.
Text Of(const std::optional<std::string>& text) { return text ? Text(*text) : std::nullopt; }

template <class R>
std::string Json(const R& record) {
    return RecordJson::Dump(record.ToJson());
}

// Writes the event's parameters alone. Operations that also need the event name or type name send
// those as arguments of their own.
std::string Parameters(const std::shared_ptr<ISDKInterface::ReportEvent>& reportEvent) {
    return RecordJson::Dump(Required(reportEvent, "reportEvent").ParametersToJson());
}

// Enumerators cross by name; a value without one has nothing to send.
template <class E>
std::string_view NameOf(E value, const char* name) {
    // An integer cast to E that matches no enumerator yields empty text here and is refused before
    // the bridge is called.
    const std::string_view text = EnumName(value);
    if (text.empty()) throw Framework::ArgumentOutOfRangeException(name);
    return text;
}

// Java holds its listeners weakly through the bridge: the receiver keeps
// the latest one of each registering operation.
Java::JavaObject Kept(std::string key, const std::shared_ptr<Java::JavaProxy>& proxy) {
    // Stored before the Java object is handed out, so the proxy is already held when Java gets it.
    // A second registration under the same key releases the receiver's hold on the first proxy.
    CB::callbacks.Set(std::move(key), proxy);
    return proxy->GetJavaObject();
}

}  // namespace

void AndroidInterface::Init() {}

// Starts with the event of an untouched builder and goes through the overload below, so both forms
// store the callbacks and log in the same way.
void AndroidInterface::InitSDK(TextCallback callback) { InitSDK(InitEventBuilder().Build(), std::move(callback)); }

void AndroidInterface::InitSDK(const std::shared_ptr<InitEvent>& initEvent, TextCallback callback) {
    // Checked before either callback is stored, so a null event leaves the handlers of an earlier
    // start in place.
    InitEvent& record = Required(initEvent, "initEvent");
    CB::initResultCallback = std::move(callback);
    // Moves the auto-logout callback out of the caller's record. The same record passed a second
    // time therefore installs an empty one.
    CB::autoLogoutResultCallback = std::exchange(record.autoLogoutCallback, nullptr);
    const std::string json = Json(record);
    // The log gets the masked text, while Java gets the full JSON.
    Engine::Console::Log("InitSDK called with event: " + SecretMask::Mask(json));
    Utils::invokeWithAll("init", json, "InitResult");
}

void AndroidInterface::UpdateServerUrl(Text serverUrl) { Utils::invokeWithParams("updateServerUrl", serverUrl); }

// The callback is stored before Java is called, because a reply that came during the call would
// otherwise meet the previous callback. The other operations with a callback field keep the same
// order.
void AndroidInterface::SilentLogin(TextCallback callback) {
    CB::silentLoginResultCallback = std::move(callback);
    Utils::invokeWithCallback("silentLogin", "SilentLoginResult");
}

void AndroidInterface::Login(TextCallback) {}

// A null event is accepted here, unlike in the operations that use Required: it counts as an event
// without a login type and is sent to loginByType with the type unset.
void AndroidInterface::LoginByType(const std::shared_ptr<LoginEvent>& loginEvent, TextCallback callback) {
    const Text loginType = loginEvent ? Of(loginEvent->loginType) : std::nullopt;
    CB::loginResultCallback = std::move(callback);
    // "auto" selects Java's login method, which takes no type. Another value, such as "hwGuest",
    // is passed to loginByType unchanged. Both ways answer under LoginResult, so one callback
    // field serves them.
    if (loginType == "auto") {
        Utils::invokeWithCallback("login", "LoginResult");
        return;
    }
    Utils::invokeWithAll("loginByType", loginType, "LoginResult");
}

void AndroidInterface::SendCode(const std::shared_ptr<LoginEvent>& loginEvent, TextCallback callback) {
    // The JSON is made before the callback is stored, so a null event throws while the callback of
    // an earlier request is still in place.
    const std::string json = Json(Required(loginEvent, "loginEvent"));
    CB::sendCodeResultCallback = std::move(callback);
    Utils::invokeWithAll("sendCode", json, "SendCodeResult");
}

void AndroidInterface::Charge(const std::shared_ptr<PayEvent>& payEvent, TextCallback callback) {
    // The null check and the JSON come first here too, so a refused event does not displace a
    // waiting charge callback.
    const std::string json = Json(Required(payEvent, "payEvent"));
    CB::chargeResultCallback = std::move(callback);
    Utils::invokeWithTwoParams("charge", json, "ChargeResult");
}

void AndroidInterface::Pay(const std::shared_ptr<PayEvent>& payEvent, TextCallback callback) {
    // Works on a copy, because the change of "auto" to empty text below must not show up in the
    // caller's event.
    PayEvent sent = Required(payEvent, "payEvent");
    // An unset service is refused, whereas an empty one is let through, so a caller that has no
    // preference must say so with "auto" or empty text.
    if (!sent.chargeService) throw Framework::ArgumentNullException("chargeService");
    // "auto" lets the SDK choose, which it reads as no service named.
    if (*sent.chargeService == "auto") sent.chargeService = "";
    const std::string json = Json(sent);
    CB::payResultCallback = std::move(callback);
    Utils::invokeWithAll("pay", json, "PayResult");
}

// The Java method goes by another name, getSkuDetailList. Both it and the reply name are plain
// text that the compiler cannot check, so a rename must be made on the Java side as well.
void AndroidInterface::GetLocalProductInfo(TextCallback callback) {
    CB::getLocalProductInfoCallback = std::move(callback);
    Utils::invokeWithCallback("getSkuDetailList", "GetLocalProductInfoResult");
}

// Both handlers are replaced together: an empty function passed for one of them drops the handler
// that was set before. One Java call registers the two reply names.
void AndroidInterface::SetPushResultHandler(TextCallback onReceive, TextCallback onClick) {
    CB::onPushResultReceiveCallback = std::move(onReceive);
    CB::onPushResultClickCallback = std::move(onClick);
    Utils::invokeWithTwoCallback("setMessageListener", "onPushResultReceive", "onPushResultClick");
}

// The event name travels beside the JSON, not inside it, and an event without a name is sent with
// the name unset. A null event throws before the bridge is called.
void AndroidInterface::AppsFlyerEventReport(const std::shared_ptr<ReportEvent>& reportEvent) {
    Utils::invokeWithTwoParams("appsFlyerEventReport", Of(Required(reportEvent, "reportEvent").eventName),
                               Parameters(reportEvent));
}

void AndroidInterface::Logout(TextCallback callback) {
    CB::logoutResultCallback = std::move(callback);
    Utils::invokeWithCallback("logout", "LogoutResult");
}

// Of the whole event just the login type crosses to Java, where the method is called
// clearChannelLoginState. It has its own callback field, so it does not disturb a waiting Logout.
void AndroidInterface::LogoutChannel(const std::shared_ptr<LoginEvent>& logoutEvent, TextCallback callback) {
    const Text loginType = Of(Required(logoutEvent, "logoutEvent").loginType);
    CB::logoutChannelResultCallback = std::move(callback);
    Utils::invokeWithAll("clearChannelLoginState", loginType, "LogoutChannelResult");
}

void AndroidInterface::ExitGame(TextCallback callback) {
    CB::exitGameResultCallback = std::move(callback);
    Utils::invokeWithCallback("exitGame", "ExitGameResult");
}

void AndroidInterface::GetAppsFlyerDeviceId(TextCallback callback) {
    CB::getAFDeviceIdCallback = std::move(callback);
    Utils::invokeWithCallback("getAppsFlyerDeviceId", "GetAFDeviceId");
}

// Sends the parameters and leaves out the event name and type name, so setting those on the event
// has no effect here. The Firebase setters below work the same way.
void AndroidInterface::SetAppsFlyerCommonParam(const std::shared_ptr<ReportEvent>& reportEvent) {
    Utils::invokeWithParams("setAppsFlyerCommonParam", Parameters(reportEvent));
}

void AndroidInterface::SetFirebaseUserProperty(const std::shared_ptr<ReportEvent>& reportEvent) {
    Utils::invokeWithParams("setFirebaseUserProperty", Parameters(reportEvent));
}

void AndroidInterface::SetFirebaseCommonParam(const std::shared_ptr<ReportEvent>& reportEvent) {
    Utils::invokeWithParams("setFirebaseCommonParam", Parameters(reportEvent));
}

void AndroidInterface::FirebaseEventReport(const std::shared_ptr<ReportEvent>& reportEvent) {
    Utils::invokeWithTwoParams("firebaseEventReport", Of(Required(reportEvent, "reportEvent").eventName),
                               Parameters(reportEvent));
}

void AndroidInterface::CanBindList(TextCallback callback) {
    CB::canBindListResultCallback = std::move(callback);
    Utils::invokeWithCallback("canBindList", "CanBindListResult");
}

void AndroidInterface::AlreadyBindList(TextCallback callback) {
    CB::alreadyBindListResultCallback = std::move(callback);
    Utils::invokeWithCallback("alreadyBindList", "AlreadyBindListResult");
}

// The callback is stored under the key "Check" instead of in a field of its own. The same key goes
// to the bridge as the reply name, so the two texts have to be changed together. Of the event just
// the login type is sent.
void AndroidInterface::Check(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback) {
    const Text loginType = Of(Required(bindEvent, "bindEvent").loginType);
    CB::Put("Check", std::move(callback));
    Utils::invokeWithTwoCallback("check", loginType, "Check");
}

void AndroidInterface::Bind(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback) {
    // Read before the callback is stored, so a null event throws without touching the callback of
    // an earlier Bind.
    const Text loginType = Of(Required(bindEvent, "bindEvent").loginType);
    CB::Put("Bind", std::move(callback));
    Utils::invokeWithTwoCallback("bind", loginType, "Bind");
}

// Sends the phone number alone, not the event as JSON; an unset number is passed on as unset.
void AndroidInterface::GetBindUserList(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback) {
    const Text phoneNumber = Of(Required(bindEvent, "bindEvent").phoneNumber);
    CB::userBindListResultCallback = std::move(callback);
    Utils::invokeWithAll("userBindList", phoneNumber, "UserBindListResult");
}

// The first argument is the type name, where the AppsFlyer and Firebase reports send the event
// name.
void AndroidInterface::GAProfileTrack(const std::shared_ptr<ReportEvent>& reportEvent) {
    Utils::invokeWithTwoParams("gaProfileTrack", Of(Required(reportEvent, "reportEvent").typeName),
                               Parameters(reportEvent));
}

void AndroidInterface::GAEventTrack(const std::shared_ptr<ReportEvent>& reportEvent) {
    const ReportEvent& record = Required(reportEvent, "reportEvent");
    // The order of the arguments is fixed by the Java method: type name, event name, then the
    // parameters as JSON. The first two are both text, so swapping them would still compile.
    Utils::invokeWithThreeParams("gaEventTrack", Of(record.typeName), Of(record.eventName), Parameters(reportEvent));
}

void AndroidInterface::SetGACommonParam(const std::shared_ptr<ReportEvent>& reportEvent) {
    Utils::invokeWithParams("setGACommonParam", Parameters(reportEvent));
}

// The proxy is made without the callback, which sits in a shared field. A second call therefore
// replaces the callback as well as the proxy that is kept.
void AndroidInterface::SetLocalDeliverListener(DeliverResultCallback callback) {
    CB::setDeliverResultCallback = std::move(callback);
    Utils::invokeWithJavaObject("setLocalDeliverListener",
                                Kept("setLocalDeliverListener", std::make_shared<DeliverListenerProxy>()));
}

void AndroidInterface::RequestNotificationPermission() { Utils::invokeWithNone("requestNotificationPermission"); }

// Here the callback travels inside the proxy, so it lives as long as the proxy does and no
// callback field is used.
void AndroidInterface::SetCertificationListener(TextCallback callback) {
    Utils::invokeWithJavaObject(
        "setCertificationListener",
        Kept("setCertificationListener", std::make_shared<CertificationInfoChangedCallbackType>(std::move(callback))));
}

void AndroidInterface::Certificate(const CertificationEvent& certificationEvent, TextCallback callback) {
    // Made before the proxy is registered, so a failure in writing the JSON leaves the earlier
    // proxy in place.
    const std::string json = Json(certificationEvent);
    Utils::invokeWithJavaObject(
        "certificate", json, Kept("certificate", std::make_shared<CertificationSetCallbackType>(std::move(callback))));
}

// Answers directly from the Java call instead of through a callback.
std::optional<std::string> AndroidInterface::GetCertificationInfo() {
    return Utils::invokeWithNoneReturn("getCertificationInfo");
}

// Keeps its proxy under a key of its own, so a certificate request still waiting for its answer
// does not lose its proxy to this one.
void AndroidInterface::ReCertificate(const CertificationEvent& certificationEvent, TextCallback callback) {
    const std::string json = Json(certificationEvent);
    Utils::invokeWithJavaObject(
        "reCertificate", json,
        Kept("reCertificate", std::make_shared<ReCertificationSetCallbackType>(std::move(callback))));
}

void AndroidInterface::RefreshCertification() { Utils::invokeWithNone("refreshCertificate"); }

bool AndroidInterface::IsCertificationEnable() {
    // The comparison is exact: "true" gives true, and another answer, such as "True" or "1", gives
    // false.
    return Utils::invokeWithNoneReturn("isCertificationEnable") == "true";
}

void AndroidInterface::SetServerLanguage(ServerLanguage serverLanguage, TextCallback callback) {
    // Resolved before the callback is stored, so a value without a name throws and the earlier
    // callback stays.
    const std::string_view language = NameOf(serverLanguage, "serverLanguage");
    CB::setServerLanguageResultCallback = std::move(callback);
    Utils::invokeWithAll("setServerLanguage", language, "SetServerLanguageResult");
}

// Java calls this getDeviceInfo, while the reply comes back as GetDeviceIdResult; the two names
// are separate and need not agree.
void AndroidInterface::GetDeviceId(TextCallback callback) {
    CB::getDeviceIdResultCallback = std::move(callback);
    Utils::invokeWithCallback("getDeviceInfo", "GetDeviceIdResult");
}

// The event comes by reference, so there is no null check. The callback is stored before the JSON
// is written, so it has already replaced the earlier one if the writing throws.
void AndroidInterface::LiveDetect(const YiDunEvent& yiDunEvent, TextCallback callback) {
    CB::liveDetectResultCallback = std::move(callback);
    Utils::invokeWithAll("liveDetect", Json(yiDunEvent), "LiveDetectResult");
}

void AndroidInterface::RequestWXAuthorize(TextCallback callback) {
    CB::requestWXAuthorizeResultCallback = std::move(callback);
    Utils::invokeWithCallback("requestWXAuthorize", "RequestWXAuthorizeResult");
}

void AndroidInterface::GetWXAuthInfo(TextCallback callback) {
    CB::getWXAuthInfoResultCallback = std::move(callback);
    Utils::invokeWithCallback("getWXAuthInfo", "GetWXAuthInfoResult");
}

void AndroidInterface::GetYiDunCaptcha(const YiDunEvent& yiDunEvent, TextCallback callback) {
    CB::getYiDunCaptchaResultCallback = std::move(callback);
    Utils::invokeWithAll("getYiDunCaptcha", Json(yiDunEvent), "GetYiDunCaptchaResult");
}

void AndroidInterface::GetAPIVersion(TextCallback callback) {
    CB::getAPIVersionResultCallback = std::move(callback);
    Utils::invokeWithCallback("getAPIVersion", "GetAPIVersionResult");
}

void AndroidInterface::HasGeneratedGuest(TextCallback callback) {
    CB::hasGeneratedGuestResultCallback = std::move(callback);
    Utils::invokeWithCallback("hasGeneratedGuest", "HasGeneratedGuestResult");
}

void AndroidInterface::SetPrivacy(const YiDunEvent& yiDunEvent, TextCallback callback) {
    CB::setPrivacyResultCallback = std::move(callback);
    Utils::invokeWithAll("setPrivacy", Json(yiDunEvent), "SetPrivacyResult");
}

void AndroidInterface::Share(const ShareEvent& shareEvent, TextCallback callback) {
    CB::shareResultCallback = std::move(callback);
    Utils::invokeWithAll("share", Json(shareEvent), "ShareResult");
}

// Takes the same kind of event as GetUserInfo but has its own callback field and reply name, so
// the two can wait for replies at the same time.
void AndroidInterface::ResetUserInfo(const DYTrackEvent& dYTrackEvent, TextCallback callback) {
    CB::resetUserInfoResultCallback = std::move(callback);
    Utils::invokeWithAll("resetUserInfo", Json(dYTrackEvent), "ResetUserInfoResult");
}

void AndroidInterface::GetUserInfo(const DYTrackEvent& dYTrackEvent, TextCallback callback) {
    CB::getUserInfoResultCallback = std::move(callback);
    Utils::invokeWithAll("getUserInfo", Json(dYTrackEvent), "GetUserInfoResult");
}

void AndroidInterface::GetLiveInfo(TextCallback callback) {
    CB::getLiveInfoResultCallback = std::move(callback);
    Utils::invokeWithCallback("getLiveInfo", "GetLiveInfoResult");
}

// Uses the keyed store as Check and Bind do: the key given to Put and the reply name given to the
// bridge must stay the same text.
void AndroidInterface::SetConfig(const ConfigEvent& configEvent, TextCallback callback) {
    CB::Put("SetConfig", std::move(callback));
    Utils::invokeWithTwoCallback("setConfig", Json(configEvent), "SetConfig");
}

// The Java method is spelled iswInstalled, while the callback key and the reply name are
// IsWxInstalled. Just the last two have to match each other.
void AndroidInterface::IsWxInstalled(TextCallback callback) {
    CB::Put("IsWxInstalled", std::move(callback));
    Utils::invokeWithCallback("iswInstalled", "IsWxInstalled");
}

// Sends the whole record as JSON and asks for no reply; a null record throws before the bridge is
// called.
void AndroidInterface::ShowAIHelp(const std::shared_ptr<AIHelpShowType>& aihelpShowType) {
    Utils::invokeWithParams("showAIHelp", Json(Required(aihelpShowType, "aihelpShowType")));
}

void AndroidInterface::SetLoginUserInfo(const std::shared_ptr<AIHelpSetLoginUserInfoType>& aihelpSetLoginUserInfoType) {
    Utils::invokeWithParams("setLoginUserInfo",
                            Json(Required(aihelpSetLoginUserInfoType, "aihelpSetLoginUserInfoType")));
}

// Takes no callback, so the caller is not told when Java has finished.
void AndroidInterface::LogoutAIHelp() { Utils::invokeWithNone("logoutAIHelp"); }

// The count is not returned by this call, which just starts the fetch.
void AndroidInterface::FetchAIHelpUnreadMessageCount() { Utils::invokeWithNone("fetchAIHelpUnreadMessageCount"); }

// The key does not contain the event type, so the receiver keeps one proxy for all event types
// together: the one registered last.
void AndroidInterface::RegisterAIHelpEventListener(AiHelpEventType aiHelpEventType, AIHelpEventCallback callback) {
    const std::string_view eventType = NameOf(aiHelpEventType, "aiHelpEventType");
    Utils::invokeWithJavaObject(
        "registerAiHelpAsyncEventListener", eventType,
        Kept("registerAiHelpAsyncEventListener", std::make_shared<AIHelpCallback>(std::move(callback))));
}

// This and the crash reporting calls below send the complete record as JSON, and a null record
// throws with the parameter's name before Java is reached.
void AndroidInterface::SetFirebaseCrashCustomKey(
    const std::shared_ptr<FirebaseCrashCustomKeyType>& firebaseCrashCustomKey) {
    Utils::invokeWithParams("setFirebaseCrashCustomKey",
                            Json(Required(firebaseCrashCustomKey, "firebaseCrashCustomKey")));
}

void AndroidInterface::ReportFirebaseCrashLog(const std::shared_ptr<FirebaseCrashLogType>& firebaseCrashLog) {
    Utils::invokeWithParams("reportFirebaseCrashLog", Json(Required(firebaseCrashLog, "firebaseCrashLog")));
}

void AndroidInterface::SetFirebaseCrashUserIdentifier(
    const std::shared_ptr<FirebaseCrashUserIdentifierType>& firebaseCrashUserIdentifier) {
    Utils::invokeWithParams("setFirebaseCrashUserIdentifier",
                            Json(Required(firebaseCrashUserIdentifier, "firebaseCrashUserIdentifier")));
}

void AndroidInterface::ReportFirebaseCrashException(
    const std::shared_ptr<FirebaseCrashExceptionType>& firebaseCrashException) {
    Utils::invokeWithParams("reportFirebaseCrashException",
                            Json(Required(firebaseCrashException, "firebaseCrashException")));
}

void AndroidInterface::ShowCollectUserInfo() { Utils::invokeWithNone("showCollectUserInfo"); }

void AndroidInterface::ShowCollectThirdInfo() { Utils::invokeWithNone("showCollectThirdInfo"); }

// The default is handed to Java and not applied here, so the caller gets exactly what the bridge
// returns and must be ready for an empty optional.
std::optional<std::string> AndroidInterface::GetCustomKeyValue(Text key, Text defaultValue) {
    return Utils::invokeWithTwoReturn("getCustomKeyValue", key, defaultValue);
}

}  // namespace EngineSdkConverter::SDK
