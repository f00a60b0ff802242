/*
 * Gives every operation of the SDK contract a body that refuses: each passes its own name to one
 * helper, and the helper throws. Control never comes back from the helper, so no argument is read
 * and no callback is invoked or kept. An implementation such as AndroidInterface replaces the
 * bodies it supports, and a call through an ISDKInterface reference lands here only for what it
 * left out. The operations are virtual but not pure, so an implementation can be instantiated
 * while covering just a part of them; a gap shows when the operation is called, not when the code
 * is built.
 */
#include "sdk/operations/ISDKInterface.h"

#include "framework/base/Exceptions.h"

#include <string>

namespace EngineSdkConverter::SDK {

namespace {

// The [[noreturn]] is needed: the bodies below that return std::optional<std::string> or bool have
// no return statement, and running off their end would be undefined behaviour if this function
// could come back. Keep it throwing on every path.
[[noreturn]] void NotImplemented(std::string_view operation) {
    // The view is copied into a std::string because operator+ does not join a string and a
    // string_view before C++26. NotImplemented("Pay") gives "ISDKInterface.Pay is not
    // implemented."; the text names this interface, not the implementation the call was made on.
    throw Framework::NotImplementedException("ISDKInterface." + std::string(operation) + " is not implemented.");
}

}  // namespace

// NativeInterface::Init calls Init right after creating the implementation, so an implementation
// that relied on this body would make start-up throw.
void ISDKInterface::Init() { NotImplemented("Init"); }
// Both InitSDK overloads report the same name, so the message alone does not tell which of them
// was called.
void ISDKInterface::InitSDK(TextCallback) { NotImplemented("InitSDK"); }
void ISDKInterface::InitSDK(const std::shared_ptr<InitEvent>&, TextCallback) { NotImplemented("InitSDK"); }
void ISDKInterface::UpdateServerUrl(Text) { NotImplemented("UpdateServerUrl"); }
// The callback is taken by value and destroyed as the exception leaves. A caller waiting for an
// answer gets the exception instead.
void ISDKInterface::SilentLogin(TextCallback) { NotImplemented("SilentLogin"); }
void ISDKInterface::Login(TextCallback) { NotImplemented("Login"); }
void ISDKInterface::LoginByType(const std::shared_ptr<LoginEvent>&, TextCallback) { NotImplemented("LoginByType"); }
void ISDKInterface::SendCode(const std::shared_ptr<LoginEvent>&, TextCallback) { NotImplemented("SendCode"); }
void ISDKInterface::Charge(const std::shared_ptr<PayEvent>&, TextCallback) { NotImplemented("Charge"); }
void ISDKInterface::Pay(const std::shared_ptr<PayEvent>&, TextCallback) { NotImplemented("Pay"); }
void ISDKInterface::GetLocalProductInfo(TextCallback) { NotImplemented("GetLocalProductInfo"); }
void ISDKInterface::SetPushResultHandler(TextCallback, TextCallback) { NotImplemented("SetPushResultHandler"); }
void ISDKInterface::AppsFlyerEventReport(const std::shared_ptr<ReportEvent>&) {
    NotImplemented("AppsFlyerEventReport");
}
void ISDKInterface::Logout(TextCallback) { NotImplemented("Logout"); }
void ISDKInterface::LogoutChannel(const std::shared_ptr<LoginEvent>&, TextCallback) { NotImplemented("LogoutChannel"); }
void ISDKInterface::ExitGame(TextCallback) { NotImplemented("ExitGame"); }
void ISDKInterface::GetAppsFlyerDeviceId(TextCallback) { NotImplemented("GetAppsFlyerDeviceId"); }
void ISDKInterface::SetAppsFlyerCommonParam(const std::shared_ptr<ReportEvent>&) {
    NotImplemented("SetAppsFlyerCommonParam");
}
void ISDKInterface::SetFirebaseUserProperty(const std::shared_ptr<ReportEvent>&) {
    NotImplemented("SetFirebaseUserProperty");
}
void ISDKInterface::SetFirebaseCommonParam(const std::shared_ptr<ReportEvent>&) {
    NotImplemented("SetFirebaseCommonParam");
}
void ISDKInterface::FirebaseEventReport(const std::shared_ptr<ReportEvent>&) { NotImplemented("FirebaseEventReport"); }
void ISDKInterface::CanBindList(TextCallback) { NotImplemented("CanBindList"); }
void ISDKInterface::AlreadyBindList(TextCallback) { NotImplemented("AlreadyBindList"); }
void ISDKInterface::Check(const std::shared_ptr<BindEvent>&, TextCallback) { NotImplemented("Check"); }
void ISDKInterface::Bind(const std::shared_ptr<BindEvent>&, TextCallback) { NotImplemented("Bind"); }
void ISDKInterface::GetBindUserList(const std::shared_ptr<BindEvent>&, TextCallback) {
    NotImplemented("GetBindUserList");
}
void ISDKInterface::GAProfileTrack(const std::shared_ptr<ReportEvent>&) { NotImplemented("GAProfileTrack"); }
void ISDKInterface::GAEventTrack(const std::shared_ptr<ReportEvent>&) { NotImplemented("GAEventTrack"); }
void ISDKInterface::SetGACommonParam(const std::shared_ptr<ReportEvent>&) { NotImplemented("SetGACommonParam"); }
void ISDKInterface::SetLocalDeliverListener(DeliverResultCallback) { NotImplemented("SetLocalDeliverListener"); }
void ISDKInterface::RequestNotificationPermission() { NotImplemented("RequestNotificationPermission"); }
void ISDKInterface::SetCertificationListener(TextCallback) { NotImplemented("SetCertificationListener"); }
void ISDKInterface::Certificate(const CertificationEvent&, TextCallback) { NotImplemented("Certificate"); }
// Throwing keeps an unsupported operation apart from an empty result, which std::nullopt would
// blur.
std::optional<std::string> ISDKInterface::GetCertificationInfo() { NotImplemented("GetCertificationInfo"); }
void ISDKInterface::ReCertificate(const CertificationEvent&, TextCallback) { NotImplemented("ReCertificate"); }
void ISDKInterface::RefreshCertification() { NotImplemented("RefreshCertification"); }
// Throws where false would be the easy default, so "not supported" cannot be read as "not
// enabled".
bool ISDKInterface::IsCertificationEnable() { NotImplemented("IsCertificationEnable"); }
void ISDKInterface::SetServerLanguage(ServerLanguage, TextCallback) { NotImplemented("SetServerLanguage"); }
void ISDKInterface::GetDeviceId(TextCallback) { NotImplemented("GetDeviceId"); }
void ISDKInterface::LiveDetect(const YiDunEvent&, TextCallback) { NotImplemented("LiveDetect"); }
void ISDKInterface::RequestWXAuthorize(TextCallback) { NotImplemented("RequestWXAuthorize"); }
void ISDKInterface::GetWXAuthInfo(TextCallback) { NotImplemented("GetWXAuthInfo"); }
void ISDKInterface::GetYiDunCaptcha(const YiDunEvent&, TextCallback) { NotImplemented("GetYiDunCaptcha"); }
void ISDKInterface::GetAPIVersion(TextCallback) { NotImplemented("GetAPIVersion"); }
void ISDKInterface::HasGeneratedGuest(TextCallback) { NotImplemented("HasGeneratedGuest"); }
void ISDKInterface::SetPrivacy(const YiDunEvent&, TextCallback) { NotImplemented("SetPrivacy"); }
// AndroidInterface overrides Share but not this one, so a call made on it ends here.
void ISDKInterface::SetDefaultShareInfo(const ShareEvent&, TextCallback) { NotImplemented("SetDefaultShareInfo"); }
void ISDKInterface::Share(const ShareEvent&, TextCallback) { NotImplemented("Share"); }
void ISDKInterface::GetShareInfoFromMarketService(TextCallback) { NotImplemented("GetShareInfoFromMarketService"); }
void ISDKInterface::GetAdInfoFromMarketService(TextCallback, TextCallback) {
    NotImplemented("GetAdInfoFromMarketService");
}
// There is no callback and no result, so the exception is the only sign the caller gets that
// nothing was reported.
void ISDKInterface::TxAdSDKReport(const TxAdSDKReportEvent&) { NotImplemented("TxAdSDKReport"); }
// The message spells the name with a capital S, while the forwarding method in NativeInterface is
// setWxUserInfo. Look for both spellings when tracing it.
void ISDKInterface::SetWxUserInfo(const SetWxUserInfoEvent&, TextCallback) { NotImplemented("SetWxUserInfo"); }
void ISDKInterface::ResetUserInfo(const DYTrackEvent&, TextCallback) { NotImplemented("ResetUserInfo"); }
void ISDKInterface::GetUserInfo(const DYTrackEvent&, TextCallback) { NotImplemented("GetUserInfo"); }
void ISDKInterface::GetLiveInfo(TextCallback) { NotImplemented("GetLiveInfo"); }
void ISDKInterface::SetConfig(const ConfigEvent&, TextCallback) { NotImplemented("SetConfig"); }
void ISDKInterface::IsWxInstalled(TextCallback) { NotImplemented("IsWxInstalled"); }
void ISDKInterface::ShowAIHelp(const std::shared_ptr<AIHelpShowType>&) { NotImplemented("ShowAIHelp"); }
void ISDKInterface::SetLoginUserInfo(const std::shared_ptr<AIHelpSetLoginUserInfoType>&) {
    NotImplemented("SetLoginUserInfo");
}
void ISDKInterface::LogoutAIHelp() { NotImplemented("LogoutAIHelp"); }
void ISDKInterface::FetchAIHelpUnreadMessageCount() { NotImplemented("FetchAIHelpUnreadMessageCount"); }
// The names passed to NotImplemented are plain literals that the compiler does not tie to the
// functions. Renaming an operation means changing its literal too, or the message points to a name
// that no longer exists.
void ISDKInterface::RegisterAIHelpEventListener(AiHelpEventType, AIHelpEventCallback) {
    NotImplemented("RegisterAIHelpEventListener");
}
void ISDKInterface::SetFirebaseCrashCustomKey(const std::shared_ptr<FirebaseCrashCustomKeyType>&) {
    NotImplemented("SetFirebaseCrashCustomKey");
}
void ISDKInterface::ReportFirebaseCrashLog(const std::shared_ptr<FirebaseCrashLogType>&) {
    NotImplemented("ReportFirebaseCrashLog");
}
void ISDKInterface::SetFirebaseCrashUserIdentifier(const std::shared_ptr<FirebaseCrashUserIdentifierType>&) {
    NotImplemented("SetFirebaseCrashUserIdentifier");
}
void ISDKInterface::ReportFirebaseCrashException(const std::shared_ptr<FirebaseCrashExceptionType>&) {
    NotImplemented("ReportFirebaseCrashException");
}
void ISDKInterface::ShowCollectUserInfo() { NotImplemented("ShowCollectUserInfo"); }
void ISDKInterface::ShowCollectThirdInfo() { NotImplemented("ShowCollectThirdInfo"); }
// The default value is ignored too: the call throws even when the caller supplied one.
std::optional<std::string> ISDKInterface::GetCustomKeyValue(Text, Text) { NotImplemented("GetCustomKeyValue"); }

}  // namespace EngineSdkConverter::SDK
