/*
 * Sets up the reply receiver and the platform implementation once, then hands each call on to that
 * implementation unchanged. Init makes both and Reset clears both. Every forwarding method goes
 * through one of two entrances: Initialising runs Init first where needed, while Initialised
 * throws until Init has run. The first serves both InitSDK overloads, SetAppsFlyerCommonParam,
 * SetFirebaseCommonParam, GAEventTrack and SetLocalDeliverListener; the other operations need one
 * of these, or Init itself, beforehand. Arguments are not checked here, so errors about them come
 * from the implementation.
 */
#include "sdk/operations/NativeInterface.h"

#include "framework/base/Exceptions.h"
#include "sdk/SdkTypes.h"
#include "sdk/operations/AndroidInterface.h"
#include "sdk/reply/NativeCallBack.h"

#include <utility>

namespace EngineSdkConverter::SDK {

// Does its work once: a later call returns at the first line until Reset clears the listener. The
// order is types, receiver, implementation, so that replies have somewhere to go before any
// operation can be sent. The check takes no lock, which is why calls belong on the main thread.
void NativeInterface::Init() {
    if (callbackListener) return;
    // Replies reach the receiver by its registered text methods.
    RegisterSdkTypes();
    Engine::SceneObject& listener = Engine::SceneObject::Create("NativeCallBack");
    listener.AddComponent<NativeCallBack>();
    // Set only once the component is attached. If creating the object or the component throws, the
    // listener stays empty and the next Init starts again from the top instead of returning early.
    callbackListener = &listener;
    _sdkInterface = std::make_unique<AndroidInterface>();
    // AndroidInterface has nothing to do here. A different implementation would do its own set-up
    // in this call, before the first operation reaches it.
    _sdkInterface->Init();
}

// Both fields have to go together because they guard different paths: Init tests the listener,
// Initialised tests the implementation. Clearing only the listener would leave calls going to the
// old implementation; clearing only the implementation would make the next Init return early
// without building a new one.
void NativeInterface::Reset() {
    _sdkInterface.reset();
    callbackListener = {};
}

// Creates nothing, so a call that comes too early fails at once instead of starting the SDK on the
// side. The reference is borrowed from _sdkInterface and dangles after Reset; use it for one call
// and do not store it.
ISDKInterface& NativeInterface::Initialised() {
    if (!_sdkInterface) {
        throw Framework::InvalidOperationException("The SDK is not initialised: NativeInterface.Init has not run.");
    }
    return *_sdkInterface;
}

// The dereference has no test of its own. It rests on the listener and the implementation being
// set together in Init and cleared together in Reset, so keep the two paired when changing either.
ISDKInterface& NativeInterface::Initialising() {
    Init();
    return *_sdkInterface;
}

// The callback arrives by value and is moved on, here and in the methods below, which spares a
// copy. On a first call Init finishes before the operation starts, so an answer sent during the
// call already has its receiver.
void NativeInterface::InitSDK(TextCallback callback) { Initialising().InitSDK(std::move(callback)); }

// An empty initEvent is passed on as it is. AndroidInterface rejects it, but by then Init has run,
// so the set-up stays in place although the call throws.
void NativeInterface::InitSDK(const std::shared_ptr<InitEvent>& initEvent, TextCallback callback) {
    Initialising().InitSDK(initEvent, std::move(callback));
}

// Needs the set-up to exist: a URL given ahead of Init or an initialising call such as InitSDK
// throws and is not remembered.
void NativeInterface::UpdateServerUrl(Text serverUrl) { Initialised().UpdateServerUrl(serverUrl); }

// When the set-up is missing, the failure comes as an exception and the callback is dropped
// without being called.
void NativeInterface::SilentLogin(TextCallback callback) { Initialised().SilentLogin(std::move(callback)); }

// A normal return does not promise an answer: AndroidInterface never calls this callback.
void NativeInterface::Login(TextCallback callback) { Initialised().Login(std::move(callback)); }

// No check for an empty loginEvent belongs here. AndroidInterface takes it as a login without a
// type, and a check would turn that valid request away.
void NativeInterface::LoginByType(const std::shared_ptr<LoginEvent>& loginEvent, TextCallback callback) {
    Initialised().LoginByType(loginEvent, std::move(callback));
}

void NativeInterface::SendCode(const std::shared_ptr<LoginEvent>& loginEvent, TextCallback callback) {
    Initialised().SendCode(loginEvent, std::move(callback));
}

void NativeInterface::Charge(const std::shared_ptr<PayEvent>& payEvent, TextCallback callback) {
    Initialised().Charge(payEvent, std::move(callback));
}

void NativeInterface::Pay(const std::shared_ptr<PayEvent>& payEvent, TextCallback callback) {
    Initialised().Pay(payEvent, std::move(callback));
}

void NativeInterface::GetLocalProductInfo(TextCallback callback) {
    Initialised().GetLocalProductInfo(std::move(callback));
}

// Both arguments have the same type, so the compiler would not notice if they were forwarded in
// the wrong order.
void NativeInterface::SetPushResultHandler(TextCallback onReceive, TextCallback onClick) {
    Initialised().SetPushResultHandler(std::move(onReceive), std::move(onClick));
}

void NativeInterface::AppsFlyerEventReport(const std::shared_ptr<ReportEvent>& reportEvent) {
    Initialised().AppsFlyerEventReport(reportEvent);
}

void NativeInterface::Logout(TextCallback callback) { Initialised().Logout(std::move(callback)); }

void NativeInterface::LogoutChannel(const std::shared_ptr<LoginEvent>& logoutEvent, TextCallback callback) {
    Initialised().LogoutChannel(logoutEvent, std::move(callback));
}

void NativeInterface::ExitGame(TextCallback callback) { Initialised().ExitGame(std::move(callback)); }

void NativeInterface::GetAppsFlyerDeviceId(TextCallback callback) {
    Initialised().GetAppsFlyerDeviceId(std::move(callback));
}

// May be the first call of all, so common parameters can be given ahead of InitSDK. It only runs
// Init; InitSDK still has to be called for its own work.
void NativeInterface::SetAppsFlyerCommonParam(const std::shared_ptr<ReportEvent>& reportEvent) {
    Initialising().SetAppsFlyerCommonParam(reportEvent);
}

// Takes the same record type as SetFirebaseCommonParam but enters by Initialised: as a first call
// this one throws, while the common parameters go through.
void NativeInterface::SetFirebaseUserProperty(const std::shared_ptr<ReportEvent>& reportEvent) {
    Initialised().SetFirebaseUserProperty(reportEvent);
}

void NativeInterface::SetFirebaseCommonParam(const std::shared_ptr<ReportEvent>& reportEvent) {
    Initialising().SetFirebaseCommonParam(reportEvent);
}

void NativeInterface::FirebaseEventReport(const std::shared_ptr<ReportEvent>& reportEvent) {
    Initialised().FirebaseEventReport(reportEvent);
}

void NativeInterface::CanBindList(TextCallback callback) { Initialised().CanBindList(std::move(callback)); }

void NativeInterface::AlreadyBindList(TextCallback callback) { Initialised().AlreadyBindList(std::move(callback)); }

void NativeInterface::Check(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback) {
    Initialised().Check(bindEvent, std::move(callback));
}

void NativeInterface::Bind(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback) {
    Initialised().Bind(bindEvent, std::move(callback));
}

void NativeInterface::GetBindUserList(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback) {
    Initialised().GetBindUserList(bindEvent, std::move(callback));
}

void NativeInterface::GAProfileTrack(const std::shared_ptr<ReportEvent>& reportEvent) {
    Initialised().GAProfileTrack(reportEvent);
}

// As the first call this builds the implementation and goes on. GAProfileTrack and
// SetGACommonParam throw in that position, but pass once a single GAEventTrack has run.
void NativeInterface::GAEventTrack(const std::shared_ptr<ReportEvent>& reportEvent) {
    Initialising().GAEventTrack(reportEvent);
}

void NativeInterface::SetGACommonParam(const std::shared_ptr<ReportEvent>& reportEvent) {
    Initialised().SetGACommonParam(reportEvent);
}

// Can be registered before InitSDK. The set-up made here is kept: a later InitSDK finds the
// listener in place and builds nothing a second time.
void NativeInterface::SetLocalDeliverListener(DeliverResultCallback callback) {
    Initialising().SetLocalDeliverListener(std::move(callback));
}

void NativeInterface::RequestNotificationPermission() { Initialised().RequestNotificationPermission(); }

void NativeInterface::SetCertificationListener(TextCallback callback) {
    Initialised().SetCertificationListener(std::move(callback));
}

void NativeInterface::Certificate(const CertificationEvent& certificationEvent, TextCallback callback) {
    Initialised().Certificate(certificationEvent, std::move(callback));
}

std::optional<std::string> NativeInterface::GetCertificationInfo() { return Initialised().GetCertificationInfo(); }

void NativeInterface::ReCertificate(const CertificationEvent& certificationEvent, TextCallback callback) {
    Initialised().ReCertificate(certificationEvent, std::move(callback));
}

void NativeInterface::RefreshCertification() { Initialised().RefreshCertification(); }

// Throws before the set-up exists rather than answering false, so early callers have to expect the
// exception.
bool NativeInterface::IsCertificationEnable() { return Initialised().IsCertificationEnable(); }

void NativeInterface::SetServerLanguage(ServerLanguage serverLanguage, TextCallback callback) {
    Initialised().SetServerLanguage(serverLanguage, std::move(callback));
}

void NativeInterface::GetDeviceId(TextCallback callback) { Initialised().GetDeviceId(std::move(callback)); }

void NativeInterface::LiveDetect(const YiDunEvent& yiDunEvent, TextCallback callback) {
    Initialised().LiveDetect(yiDunEvent, std::move(callback));
}

void NativeInterface::RequestWXAuthorize(TextCallback callback) {
    Initialised().RequestWXAuthorize(std::move(callback));
}

void NativeInterface::GetWXAuthInfo(TextCallback callback) { Initialised().GetWXAuthInfo(std::move(callback)); }

void NativeInterface::GetYiDunCaptcha(const YiDunEvent& yiDunEvent, TextCallback callback) {
    Initialised().GetYiDunCaptcha(yiDunEvent, std::move(callback));
}

void NativeInterface::GetAPIVersion(TextCallback callback) { Initialised().GetAPIVersion(std::move(callback)); }

void NativeInterface::HasGeneratedGuest(TextCallback callback) { Initialised().HasGeneratedGuest(std::move(callback)); }

void NativeInterface::SetPrivacy(const YiDunEvent& yiDunEvent, TextCallback callback) {
    Initialised().SetPrivacy(yiDunEvent, std::move(callback));
}

// Two different exceptions can come out: InvalidOperationException before the set-up, and after it
// the NotImplementedException of the base class, since AndroidInterface has no override.
void NativeInterface::SetDefaultShareInfo(const ShareEvent& shareEvent, TextCallback callback) {
    Initialised().SetDefaultShareInfo(shareEvent, std::move(callback));
}

void NativeInterface::Share(const ShareEvent& shareEvent, TextCallback callback) {
    Initialised().Share(shareEvent, std::move(callback));
}

void NativeInterface::GetShareInfoFromMarketService(TextCallback callback) {
    Initialised().GetShareInfoFromMarketService(std::move(callback));
}

// Keeps the callbacks in the order given. With AndroidInterface neither is ever called, as the
// base default throws.
void NativeInterface::GetAdInfoFromMarketService(TextCallback callback, TextCallback newCallback) {
    Initialised().GetAdInfoFromMarketService(std::move(callback), std::move(newCallback));
}

void NativeInterface::TxAdSDKReport(const TxAdSDKReportEvent& txAdSDKReportEvent) {
    Initialised().TxAdSDKReport(txAdSDKReportEvent);
}

// Starts with a small s here but forwards to SetWxUserInfo, so a search for one spelling misses
// the other.
void NativeInterface::setWxUserInfo(const SetWxUserInfoEvent& setWxUserInfoEvent, TextCallback callback) {
    Initialised().SetWxUserInfo(setWxUserInfoEvent, std::move(callback));
}

void NativeInterface::ResetUserInfo(const DYTrackEvent& dYTrackEvent, TextCallback callback) {
    Initialised().ResetUserInfo(dYTrackEvent, std::move(callback));
}

void NativeInterface::GetUserInfo(const DYTrackEvent& dYTrackEvent, TextCallback callback) {
    Initialised().GetUserInfo(dYTrackEvent, std::move(callback));
}

void NativeInterface::GetLiveInfo(TextCallback callback) { Initialised().GetLiveInfo(std::move(callback)); }

void NativeInterface::SetConfig(const ConfigEvent& configEvent, TextCallback callback) {
    Initialised().SetConfig(configEvent, std::move(callback));
}

void NativeInterface::IsWxInstalled(TextCallback callback) { Initialised().IsWxInstalled(std::move(callback)); }

void NativeInterface::ShowAIHelp(const std::shared_ptr<AIHelpShowType>& aihelpShowType) {
    Initialised().ShowAIHelp(aihelpShowType);
}

void NativeInterface::SetLoginUserInfo(const std::shared_ptr<AIHelpSetLoginUserInfoType>& aihelpSetLoginUserInfoType) {
    Initialised().SetLoginUserInfo(aihelpSetLoginUserInfoType);
}

void NativeInterface::LogoutAIHelp() { Initialised().LogoutAIHelp(); }

void NativeInterface::FetchAIHelpUnreadMessageCount() { Initialised().FetchAIHelpUnreadMessageCount(); }

// Unlike SetLocalDeliverListener, this cannot come first: registering before the set-up throws and
// the listener is not kept for later.
void NativeInterface::RegisterAIHelpEventListener(AiHelpEventType aiHelpEventType, AIHelpEventCallback callback) {
    Initialised().RegisterAIHelpEventListener(aiHelpEventType, std::move(callback));
}

void NativeInterface::SetFirebaseCrashCustomKey(
    const std::shared_ptr<FirebaseCrashCustomKeyType>& firebaseCrashCustomKey) {
    Initialised().SetFirebaseCrashCustomKey(firebaseCrashCustomKey);
}

void NativeInterface::ReportFirebaseCrashLog(const std::shared_ptr<FirebaseCrashLogType>& firebaseCrashLog) {
    Initialised().ReportFirebaseCrashLog(firebaseCrashLog);
}

void NativeInterface::SetFirebaseCrashUserIdentifier(
    const std::shared_ptr<FirebaseCrashUserIdentifierType>& firebaseCrashUserIdentifier) {
    Initialised().SetFirebaseCrashUserIdentifier(firebaseCrashUserIdentifier);
}

// Code that reports a failure from before Init gets an InvalidOperationException in place of a
// report, so early error handlers need to allow for it.
void NativeInterface::ReportFirebaseCrashException(
    const std::shared_ptr<FirebaseCrashExceptionType>& firebaseCrashException) {
    Initialised().ReportFirebaseCrashException(firebaseCrashException);
}

void NativeInterface::ShowCollectUserInfo() { Initialised().ShowCollectUserInfo(); }

void NativeInterface::ShowCollectThirdInfo() { Initialised().ShowCollectThirdInfo(); }

// The default is handed on, not applied here. Without the set-up the call throws instead of
// returning defaultValue, and a none from the implementation reaches the caller as none.
std::optional<std::string> NativeInterface::GetCustomKeyValue(Text key, Text defaultValue) {
    return Initialised().GetCustomKeyValue(key, defaultValue);
}

}  // namespace EngineSdkConverter::SDK
