/*
 * Fronts the platform SDK with static calls: a caller fills a record through one of the builders,
 * hands it over with a callback, and gets the reply through that callback. GetCertificationInfo,
 * IsCertificationEnable and GetCustomKeyValue answer by return value instead. Records with fields
 * come by shared pointer, which can be null; those without fields come by const reference and
 * write the same empty JSON object. The whole program shares one implementation and one weak
 * reference to the reply receiver, so a Reset or a second Init affects every caller.
 */
#pragma once

#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "sdk/operations/ISDKInterface.h"

#include <memory>
#include <optional>
#include <string>

namespace EngineSdkConverter::SDK {

// The way every caller reaches the platform SDK: each operation forwards to
// the implementation in use. Init makes the reply receiver, the object
// "NativeCallBack" that Java's replies are addressed to, and an
// AndroidInterface; again only once that object has been destroyed. The
// InitSDK forms, SetAppsFlyerCommonParam, SetFirebaseCommonParam,
// GAEventTrack and SetLocalDeliverListener call Init first; every other
// operation raises InvalidOperationException before Init and sends nothing.
// Main thread.
class NativeInterface {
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

    NativeInterface() = delete;

    static void Init();

    static void InitSDK(TextCallback callback);
    // The pointer is to a record that is not const, so the callee can alter what the caller still
    // holds. An autoLogoutCallback has to travel in the record itself, since ToJson writes that
    // member as null.
    static void InitSDK(const std::shared_ptr<InitEvent>& initEvent, TextCallback callback);
    // Text is a view that owns nothing, so the characters must last at least until the call
    // returns. An unset Text is distinct from an empty one.
    static void UpdateServerUrl(Text serverUrl);
    static void SilentLogin(TextCallback callback);
    static void Login(TextCallback callback);
    // LoginEventBuilder::Build gives null until SetLoginType has been called, so set the type
    // before building the record passed here.
    static void LoginByType(const std::shared_ptr<LoginEvent>& loginEvent, TextCallback callback);
    static void SendCode(const std::shared_ptr<LoginEvent>& loginEvent, TextCallback callback);
    static void Charge(const std::shared_ptr<PayEvent>& payEvent, TextCallback callback);
    // Takes the same record as Charge; its JSON form has the same five members for both.
    static void Pay(const std::shared_ptr<PayEvent>& payEvent, TextCallback callback);
    static void GetLocalProductInfo(TextCallback callback);
    // Both callbacks have the same type, so swapping them still compiles; receive comes first,
    // click second.
    static void SetPushResultHandler(TextCallback onReceive, TextCallback onClick);
    static void AppsFlyerEventReport(const std::shared_ptr<ReportEvent>& reportEvent);
    static void Logout(TextCallback callback);
    // Reuses the login record, whose only field is loginType; the record can say which type is
    // meant but not which user.
    static void LogoutChannel(const std::shared_ptr<LoginEvent>& logoutEvent, TextCallback callback);
    static void ExitGame(TextCallback callback);
    static void GetAppsFlyerDeviceId(TextCallback callback);
    static void SetAppsFlyerCommonParam(const std::shared_ptr<ReportEvent>& reportEvent);
    static void SetFirebaseUserProperty(const std::shared_ptr<ReportEvent>& reportEvent);
    static void SetFirebaseCommonParam(const std::shared_ptr<ReportEvent>& reportEvent);
    static void FirebaseEventReport(const std::shared_ptr<ReportEvent>& reportEvent);
    static void CanBindList(TextCallback callback);
    static void AlreadyBindList(TextCallback callback);
    // A BindEvent field left unset still appears in its JSON, as null. The phone number stays null
    // unless the caller writes it on the built record.
    static void Check(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback);
    static void Bind(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback);
    static void GetBindUserList(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback);
    static void GAProfileTrack(const std::shared_ptr<ReportEvent>& reportEvent);
    static void GAEventTrack(const std::shared_ptr<ReportEvent>& reportEvent);
    // Not among the operations that call Init themselves, although the matching AppsFlyer and
    // Firebase calls are; Init has to come first here.
    static void SetGACommonParam(const std::shared_ptr<ReportEvent>& reportEvent);
    // Can be registered before InitSDK, as it sets up the receiver itself.
    static void SetLocalDeliverListener(DeliverResultCallback callback);
    static void RequestNotificationPermission();
    static void SetCertificationListener(TextCallback callback);
    // The event has no fields and so carries no data about the user; the same holds for
    // ReCertificate.
    static void Certificate(const CertificationEvent& certificationEvent, TextCallback callback);
    // Returns an owned string, so the result stays valid after later calls; an unset result is
    // distinct from an empty text.
    static std::optional<std::string> GetCertificationInfo();
    static void ReCertificate(const CertificationEvent& certificationEvent, TextCallback callback);
    static void RefreshCertification();
    static bool IsCertificationEnable();
    // EnumName has names for 0 to 33 only, so a number cast from elsewhere, such as 34, yields an
    // empty name.
    static void SetServerLanguage(ServerLanguage serverLanguage, TextCallback callback);
    static void GetDeviceId(TextCallback callback);
    static void LiveDetect(const YiDunEvent& yiDunEvent, TextCallback callback);
    static void RequestWXAuthorize(TextCallback callback);
    static void GetWXAuthInfo(TextCallback callback);
    static void GetYiDunCaptcha(const YiDunEvent& yiDunEvent, TextCallback callback);
    static void GetAPIVersion(TextCallback callback);
    static void HasGeneratedGuest(TextCallback callback);
    static void SetPrivacy(const YiDunEvent& yiDunEvent, TextCallback callback);
    static void SetDefaultShareInfo(const ShareEvent& shareEvent, TextCallback callback);
    static void Share(const ShareEvent& shareEvent, TextCallback callback);
    static void GetShareInfoFromMarketService(TextCallback callback);
    // Two callbacks of one type again: the order of the arguments alone tells them apart.
    static void GetAdInfoFromMarketService(TextCallback callback, TextCallback newCallback);
    static void TxAdSDKReport(const TxAdSDKReportEvent& txAdSDKReportEvent);
    static void setWxUserInfo(const SetWxUserInfoEvent& setWxUserInfoEvent, TextCallback callback);
    static void ResetUserInfo(const DYTrackEvent& dYTrackEvent, TextCallback callback);
    static void GetUserInfo(const DYTrackEvent& dYTrackEvent, TextCallback callback);
    static void GetLiveInfo(TextCallback callback);
    static void SetConfig(const ConfigEvent& configEvent, TextCallback callback);
    static void IsWxInstalled(TextCallback callback);
    static void ShowAIHelp(const std::shared_ptr<AIHelpShowType>& aihelpShowType);
    static void SetLoginUserInfo(const std::shared_ptr<AIHelpSetLoginUserInfoType>& aihelpSetLoginUserInfoType);
    static void LogoutAIHelp();
    // Has neither a result nor a callback, so the count does not come back through this call.
    static void FetchAIHelpUnreadMessageCount();
    static void RegisterAIHelpEventListener(AiHelpEventType aiHelpEventType, AIHelpEventCallback callback);
    static void SetFirebaseCrashCustomKey(const std::shared_ptr<FirebaseCrashCustomKeyType>& firebaseCrashCustomKey);
    static void ReportFirebaseCrashLog(const std::shared_ptr<FirebaseCrashLogType>& firebaseCrashLog);
    static void SetFirebaseCrashUserIdentifier(
        const std::shared_ptr<FirebaseCrashUserIdentifierType>& firebaseCrashUserIdentifier);
    static void ReportFirebaseCrashException(const std::shared_ptr<FirebaseCrashExceptionType>& firebaseCrashException);
    static void ShowCollectUserInfo();
    static void ShowCollectThirdInfo();
    // Key and default are views needed for the call, while the result is an owned copy. It can be
    // unset, so test it before use even when a default is given.
    static std::optional<std::string> GetCustomKeyValue(Text key, Text defaultValue);

    // The implementation in use; none before Init.
    static const ISDKInterface* Implementation() noexcept { return _sdkInterface.get(); }
    // Back to the uninitialised state, for tests; the receiver's object is
    // left to the engine.
    static void Reset();

private:
    // Returns a reference and so cannot hand back "none"; a missing implementation has to surface
    // as an exception.
    static ISDKInterface& Initialised();
    // Serves the operations that set up on demand, so that they too get a reference with no null
    // to test.
    static ISDKInterface& Initialising();

    // Sole owner of the implementation: a pointer taken from Implementation() dangles once this is
    // reset or replaced. Being inline, it is one object for all the sources that include the
    // header.
    static inline std::unique_ptr<ISDKInterface> _sdkInterface;
    // Weak because the engine owns the object. It can die while _sdkInterface still holds an
    // implementation, so neither one proves that the other is there.
    static inline Engine::WeakRef<Engine::SceneObject> callbackListener;
};

}  // namespace EngineSdkConverter::SDK
