/*
 * Sets the contract between NativeInterface, which forwards the calls, and the platform
 * implementation behind it. Results come back through the callbacks, except for
 * GetCertificationInfo, IsCertificationEnable and GetCustomKeyValue, which return a value
 * directly. Records held by shared_ptr may be empty and need a decision from the implementation;
 * those passed by reference always name an object. The record aliases sit inside the class so that
 * implementations inherit them and can use the short names. They name types nested in the
 * builders, which takes the full builder definitions, so forward declarations could not replace
 * the includes.
 */
#pragma once

#include "sdk/SdkCallbacks.h"
#include "sdk/records/BindEventBuilder.h"
#include "sdk/records/EmptyEventBuilders.h"
#include "sdk/records/InitEventBuilder.h"
#include "sdk/records/LoginEventBuilder.h"
#include "sdk/records/PayEventBuilder.h"
#include "sdk/records/ServerLanguage.h"
#include "sdk/records/crash/FirebaseCrashCustomKeyBuilder.h"
#include "sdk/records/crash/FirebaseCrashExceptionTypeBuilder.h"
#include "sdk/records/crash/FirebaseCrashLogBuilder.h"
#include "sdk/records/crash/FirebaseCrashUserIdentifierBuilder.h"
#include "sdk/records/report/ReportEventBuilder.h"
#include "sdk/records/support/AIHelpSetLoginUserInfoTypeBuilder.h"
#include "sdk/records/support/AIHelpShowTypeBuilder.h"
#include "sdk/records/support/AiHelpEventType.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace EngineSdkConverter::SDK {

// The platform SDK's operations, in slot order (script modules compiled
// apart rely on it). Every default raises NotImplementedException and does
// nothing else; an implementation overrides what it supports.
//
// Built records arrive as their builders hand them out; the field-less ones
// by reference. Texts may be none (Java null).
class ISDKInterface {
public:
    using Text = std::optional<std::string_view>;
    using InitEvent = InitEventBuilder::InitEvent;
    using LoginEvent = LoginEventBuilder::LoginEvent;
    using BindEvent = BindEventBuilder::BindEvent;
    using PayEvent = PayEventBuilder::PayEvent;
    using ReportEvent = ReportEventBuilder::ReportEvent;
    using CertificationEvent = CertificationEventBuilder::CertificationEvent;
    using YiDunEvent = YiDunEventBuilder::YiDunEvent;
    using ShareEvent = ShareEventBuilder::ShareEvent;
    using DYTrackEvent = DYTrackEventBuilder::DYTrackEvent;
    using ConfigEvent = ConfigEventBuilder::ConfigEvent;
    using TxAdSDKReportEvent = TxAdSDKReportEventBuilder::TxAdSDKReportEvent;
    using SetWxUserInfoEvent = SetWxUserInfoEventBuilder::SetWxUserInfoEvent;
    using AIHelpShowType = AIHelpShowTypeBuilder::AIHelpShowType;
    using AIHelpSetLoginUserInfoType = AIHelpSetLoginUserInfoTypeBuilder::AIHelpSetLoginUserInfoType;
    using FirebaseCrashCustomKeyType = FirebaseCrashCustomKeyBuilder::FirebaseCrashCustomKeyType;
    using FirebaseCrashLogType = FirebaseCrashLogBuilder::FirebaseCrashLogType;
    using FirebaseCrashUserIdentifierType = FirebaseCrashUserIdentifierBuilder::FirebaseCrashUserIdentifierType;
    using FirebaseCrashExceptionType = FirebaseCrashExceptionTypeBuilder::FirebaseCrashExceptionType;

    // Virtual so that an implementation can be deleted through an ISDKInterface pointer. It is
    // declared ahead of Init and takes part in the slot order like the operations do.
    virtual ~ISDKInterface() = default;

    // Separate from InitSDK: NativeInterface::Init calls this once on each implementation it
    // creates, with no callback to answer, before forwarding any operation to it.
    virtual void Init();
    // The two InitSDK overloads are separate slots. An implementation that overrides just one of
    // them hides the other for calls made through its own type, while calls through ISDKInterface
    // still find both.
    virtual void InitSDK(TextCallback callback);
    virtual void InitSDK(const std::shared_ptr<InitEvent>& initEvent, TextCallback callback);
    // Text only borrows its characters. An implementation that needs them after the call returns
    // has to copy them. None and an empty text are different values, so test has_value() before
    // reading.
    virtual void UpdateServerUrl(Text serverUrl);
    virtual void SilentLogin(TextCallback callback);
    // Do not let the game wait on this callback: AndroidInterface accepts the call but never
    // answers it.
    virtual void Login(TextCallback callback);
    virtual void LoginByType(const std::shared_ptr<LoginEvent>& loginEvent, TextCallback callback);
    virtual void SendCode(const std::shared_ptr<LoginEvent>& loginEvent, TextCallback callback);
    virtual void Charge(const std::shared_ptr<PayEvent>& payEvent, TextCallback callback);
    virtual void Pay(const std::shared_ptr<PayEvent>& payEvent, TextCallback callback);
    virtual void GetLocalProductInfo(TextCallback callback);
    // Both callbacks have the same type, so swapping them compiles without a warning. The received
    // one comes first, the clicked one second.
    virtual void SetPushResultHandler(TextCallback onReceive, TextCallback onClick);
    virtual void AppsFlyerEventReport(const std::shared_ptr<ReportEvent>& reportEvent);
    virtual void Logout(TextCallback callback);
    // Takes a LoginEvent although it logs out; the parameter name is the only thing that sets it
    // apart from the login calls.
    virtual void LogoutChannel(const std::shared_ptr<LoginEvent>& logoutEvent, TextCallback callback);
    virtual void ExitGame(TextCallback callback);
    virtual void GetAppsFlyerDeviceId(TextCallback callback);
    virtual void SetAppsFlyerCommonParam(const std::shared_ptr<ReportEvent>& reportEvent);
    virtual void SetFirebaseUserProperty(const std::shared_ptr<ReportEvent>& reportEvent);
    virtual void SetFirebaseCommonParam(const std::shared_ptr<ReportEvent>& reportEvent);
    virtual void FirebaseEventReport(const std::shared_ptr<ReportEvent>& reportEvent);
    virtual void CanBindList(TextCallback callback);
    virtual void AlreadyBindList(TextCallback callback);
    virtual void Check(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback);
    virtual void Bind(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback);
    virtual void GetBindUserList(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback);
    virtual void GAProfileTrack(const std::shared_ptr<ReportEvent>& reportEvent);
    virtual void GAEventTrack(const std::shared_ptr<ReportEvent>& reportEvent);
    virtual void SetGACommonParam(const std::shared_ptr<ReportEvent>& reportEvent);
    virtual void SetLocalDeliverListener(DeliverResultCallback callback);
    virtual void RequestNotificationPermission();
    virtual void SetCertificationListener(TextCallback callback);
    virtual void Certificate(const CertificationEvent& certificationEvent, TextCallback callback);
    // The result owns its characters, unlike the Text parameters, so the caller may keep it. It
    // can be none, which has to be checked before use.
    virtual std::optional<std::string> GetCertificationInfo();
    virtual void ReCertificate(const CertificationEvent& certificationEvent, TextCallback callback);
    virtual void RefreshCertification();
    virtual bool IsCertificationEnable();
    // A ServerLanguage made by a cast from a number may match no enumerator and so have no name.
    // AndroidInterface raises ArgumentNullException for such a value.
    virtual void SetServerLanguage(ServerLanguage serverLanguage, TextCallback callback);
    virtual void GetDeviceId(TextCallback callback);
    virtual void LiveDetect(const YiDunEvent& yiDunEvent, TextCallback callback);
    virtual void RequestWXAuthorize(TextCallback callback);
    virtual void GetWXAuthInfo(TextCallback callback);
    virtual void GetYiDunCaptcha(const YiDunEvent& yiDunEvent, TextCallback callback);
    virtual void GetAPIVersion(TextCallback callback);
    virtual void HasGeneratedGuest(TextCallback callback);
    virtual void SetPrivacy(const YiDunEvent& yiDunEvent, TextCallback callback);
    // Stays in the list even though AndroidInterface leaves it at the default: removing it would
    // move Share and every operation after it up by one slot.
    virtual void SetDefaultShareInfo(const ShareEvent& shareEvent, TextCallback callback);
    virtual void Share(const ShareEvent& shareEvent, TextCallback callback);
    virtual void GetShareInfoFromMarketService(TextCallback callback);
    // The two callbacks share one type, so only their position tells them apart. Overrides must
    // keep this order.
    virtual void GetAdInfoFromMarketService(TextCallback callback, TextCallback newCallback);
    virtual void TxAdSDKReport(const TxAdSDKReportEvent& txAdSDKReportEvent);
    virtual void SetWxUserInfo(const SetWxUserInfoEvent& setWxUserInfoEvent, TextCallback callback);
    virtual void ResetUserInfo(const DYTrackEvent& dYTrackEvent, TextCallback callback);
    virtual void GetUserInfo(const DYTrackEvent& dYTrackEvent, TextCallback callback);
    virtual void GetLiveInfo(TextCallback callback);
    virtual void SetConfig(const ConfigEvent& configEvent, TextCallback callback);
    virtual void IsWxInstalled(TextCallback callback);
    virtual void ShowAIHelp(const std::shared_ptr<AIHelpShowType>& aihelpShowType);
    // Not part of the login calls above: its record is the AIHelp one, not a LoginEvent.
    virtual void SetLoginUserInfo(const std::shared_ptr<AIHelpSetLoginUserInfoType>& aihelpSetLoginUserInfoType);
    virtual void LogoutAIHelp();
    // Takes no callback and returns nothing, so the call itself gives the caller no count.
    virtual void FetchAIHelpUnreadMessageCount();
    // The listener is tied to one event type for each call. As with ServerLanguage, a value
    // without an enumerator has no name to send.
    virtual void RegisterAIHelpEventListener(AiHelpEventType aiHelpEventType, AIHelpEventCallback callback);
    virtual void SetFirebaseCrashCustomKey(const std::shared_ptr<FirebaseCrashCustomKeyType>& firebaseCrashCustomKey);
    virtual void ReportFirebaseCrashLog(const std::shared_ptr<FirebaseCrashLogType>& firebaseCrashLog);
    virtual void SetFirebaseCrashUserIdentifier(
        const std::shared_ptr<FirebaseCrashUserIdentifierType>& firebaseCrashUserIdentifier);
    virtual void ReportFirebaseCrashException(
        const std::shared_ptr<FirebaseCrashExceptionType>& firebaseCrashException);
    virtual void ShowCollectUserInfo();
    virtual void ShowCollectThirdInfo();
    // The last slot. An operation added below this one leaves the existing positions alone; one
    // inserted higher up shifts all that follow it. Either text may be none, and so may the
    // result, even when a default was given.
    virtual std::optional<std::string> GetCustomKeyValue(Text key, Text defaultValue);
};

}  // namespace EngineSdkConverter::SDK
