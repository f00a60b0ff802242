#pragma once

#include "sdk/operations/ISDKInterface.h"

namespace EngineSdkConverter::SDK {

// The SDK on the platform: each operation is one static call of the SDK's
// bridge class (JavaBridgeUtils). Callbacks are stored in NativeCallBack
// before the call (its named slots, its one-shot map, or a listener proxy
// kept in its `callbacks`), so an answer Java sends during the call still
// finds them, and a failing call leaves them in place. Keeps no state of its
// own. Main thread.
//
// Init does nothing and Login neither sends nor ever answers. Share defaults
// and market-service, ad and WeChat user-info operations are not supported:
// they keep ISDKInterface's NotImplementedException.
//
// A none record raises ArgumentNullException before anything is stored or
// sent, except for LoginByType, where it stands for a login without a type;
// so do a pay record without a charge service and an enumerator without a
// name.
class AndroidInterface final : public ISDKInterface {
public:
    void Init() override;
    void InitSDK(TextCallback callback) override;
    void InitSDK(const std::shared_ptr<InitEvent>& initEvent, TextCallback callback) override;
    void UpdateServerUrl(Text serverUrl) override;
    void SilentLogin(TextCallback callback) override;
    void Login(TextCallback callback) override;
    void LoginByType(const std::shared_ptr<LoginEvent>& loginEvent, TextCallback callback) override;
    void SendCode(const std::shared_ptr<LoginEvent>& loginEvent, TextCallback callback) override;
    void Charge(const std::shared_ptr<PayEvent>& payEvent, TextCallback callback) override;
    void Pay(const std::shared_ptr<PayEvent>& payEvent, TextCallback callback) override;
    void GetLocalProductInfo(TextCallback callback) override;
    void SetPushResultHandler(TextCallback onReceive, TextCallback onClick) override;
    void AppsFlyerEventReport(const std::shared_ptr<ReportEvent>& reportEvent) override;
    void Logout(TextCallback callback) override;
    void LogoutChannel(const std::shared_ptr<LoginEvent>& logoutEvent, TextCallback callback) override;
    void ExitGame(TextCallback callback) override;
    void GetAppsFlyerDeviceId(TextCallback callback) override;
    void SetAppsFlyerCommonParam(const std::shared_ptr<ReportEvent>& reportEvent) override;
    void SetFirebaseUserProperty(const std::shared_ptr<ReportEvent>& reportEvent) override;
    void SetFirebaseCommonParam(const std::shared_ptr<ReportEvent>& reportEvent) override;
    void FirebaseEventReport(const std::shared_ptr<ReportEvent>& reportEvent) override;
    void CanBindList(TextCallback callback) override;
    void AlreadyBindList(TextCallback callback) override;
    void Check(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback) override;
    void Bind(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback) override;
    void GetBindUserList(const std::shared_ptr<BindEvent>& bindEvent, TextCallback callback) override;
    void GAProfileTrack(const std::shared_ptr<ReportEvent>& reportEvent) override;
    void GAEventTrack(const std::shared_ptr<ReportEvent>& reportEvent) override;
    void SetGACommonParam(const std::shared_ptr<ReportEvent>& reportEvent) override;
    void SetLocalDeliverListener(DeliverResultCallback callback) override;
    void RequestNotificationPermission() override;
    void SetCertificationListener(TextCallback callback) override;
    void Certificate(const CertificationEvent& certificationEvent, TextCallback callback) override;
    std::optional<std::string> GetCertificationInfo() override;
    void ReCertificate(const CertificationEvent& certificationEvent, TextCallback callback) override;
    void RefreshCertification() override;
    // True exactly for the text "true".
    bool IsCertificationEnable() override;
    void SetServerLanguage(ServerLanguage serverLanguage, TextCallback callback) override;
    void GetDeviceId(TextCallback callback) override;
    void LiveDetect(const YiDunEvent& yiDunEvent, TextCallback callback) override;
    void RequestWXAuthorize(TextCallback callback) override;
    void GetWXAuthInfo(TextCallback callback) override;
    void GetYiDunCaptcha(const YiDunEvent& yiDunEvent, TextCallback callback) override;
    void GetAPIVersion(TextCallback callback) override;
    void HasGeneratedGuest(TextCallback callback) override;
    void SetPrivacy(const YiDunEvent& yiDunEvent, TextCallback callback) override;
    void Share(const ShareEvent& shareEvent, TextCallback callback) override;
    void ResetUserInfo(const DYTrackEvent& dYTrackEvent, TextCallback callback) override;
    void GetUserInfo(const DYTrackEvent& dYTrackEvent, TextCallback callback) override;
    void GetLiveInfo(TextCallback callback) override;
    void SetConfig(const ConfigEvent& configEvent, TextCallback callback) override;
    void IsWxInstalled(TextCallback callback) override;
    void ShowAIHelp(const std::shared_ptr<AIHelpShowType>& aihelpShowType) override;
    void SetLoginUserInfo(const std::shared_ptr<AIHelpSetLoginUserInfoType>& aihelpSetLoginUserInfoType) override;
    void LogoutAIHelp() override;
    void FetchAIHelpUnreadMessageCount() override;
    void RegisterAIHelpEventListener(AiHelpEventType aiHelpEventType, AIHelpEventCallback callback) override;
    void SetFirebaseCrashCustomKey(const std::shared_ptr<FirebaseCrashCustomKeyType>& firebaseCrashCustomKey) override;
    void ReportFirebaseCrashLog(const std::shared_ptr<FirebaseCrashLogType>& firebaseCrashLog) override;
    void SetFirebaseCrashUserIdentifier(
        const std::shared_ptr<FirebaseCrashUserIdentifierType>& firebaseCrashUserIdentifier) override;
    void ReportFirebaseCrashException(
        const std::shared_ptr<FirebaseCrashExceptionType>& firebaseCrashException) override;
    void ShowCollectUserInfo() override;
    void ShowCollectThirdInfo() override;
    std::optional<std::string> GetCustomKeyValue(Text key, Text defaultValue) override;
};

}  // namespace EngineSdkConverter::SDK
