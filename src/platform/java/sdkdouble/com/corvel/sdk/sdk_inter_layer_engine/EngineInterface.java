package com.corvel.sdk.sdk_inter_layer_engine;

import com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener;
import com.corvel.sdk.sdk_inter_layer.interfaces.RegisterAiHelpAsyncEventListener;
import com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface;
import com.corvel.sdkdouble.Replies;
import com.corvel.sdkdouble.SdkDouble;

/**
 * The platform SDK's bridge class as the game sees it, played by a double:
 * every call is recorded, and calls that carry a reply name are answered on
 * the SDK's own thread through the engine's receiver object, as the SDK
 * does. Certification requests answer their listener; listeners registered
 * for later events hear only what a test scripts or sends.
 */
public final class EngineInterface {
    private EngineInterface() {}

    public static void init(String initEvent, String callbackId) {
        SdkDouble.enter("init", initEvent, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void updateServerUrl(String serverUrl) {
        SdkDouble.enter("updateServerUrl", serverUrl);
    }

    public static void silentLogin(String callbackId) {
        SdkDouble.enter("silentLogin", callbackId).reply(callbackId, Replies.login("silent"));
    }

    public static void login(String callbackId) {
        SdkDouble.enter("login", callbackId).reply(callbackId, Replies.login("auto"));
    }

    public static void loginByType(String loginType, String callbackId) {
        SdkDouble.enter("loginByType", loginType, callbackId).reply(callbackId, Replies.login(loginType));
    }

    public static void sendCode(String loginEvent, String callbackId) {
        SdkDouble.enter("sendCode", loginEvent, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void charge(String payEvent, String callbackId) {
        SdkDouble.enter("charge", payEvent, callbackId).reply(callbackId, Replies.pay());
    }

    public static void pay(String payEvent, String callbackId) {
        SdkDouble.enter("pay", payEvent, callbackId).reply(callbackId, Replies.pay());
    }

    public static void getSkuDetailList(String callbackId) {
        SdkDouble.enter("getSkuDetailList", callbackId).reply(callbackId, Replies.products());
    }

    public static void setMessageListener(String onReceive, String onClick) {
        SdkDouble.Call call = SdkDouble.enter("setMessageListener", onReceive, onClick);
        call.reply(onReceive, Replies.push("receive"));
        call.reply(onClick, Replies.push("click"));
    }

    public static void appsFlyerEventReport(String eventName, String parameters) {
        SdkDouble.enter("appsFlyerEventReport", eventName, parameters);
    }

    public static void logout(String callbackId) {
        SdkDouble.enter("logout", callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void clearChannelLoginState(String loginType, String callbackId) {
        SdkDouble.enter("clearChannelLoginState", loginType, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void exitGame(String callbackId) {
        SdkDouble.enter("exitGame", callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void getAppsFlyerDeviceId(String callbackId) {
        SdkDouble.enter("getAppsFlyerDeviceId", callbackId).reply(callbackId, Replies.appsFlyerId());
    }

    public static void setAppsFlyerCommonParam(String parameters) {
        SdkDouble.enter("setAppsFlyerCommonParam", parameters);
    }

    public static void setFirebaseUserProperty(String parameters) {
        SdkDouble.enter("setFirebaseUserProperty", parameters);
    }

    public static void setFirebaseCommonParam(String parameters) {
        SdkDouble.enter("setFirebaseCommonParam", parameters);
    }

    public static void firebaseEventReport(String eventName, String parameters) {
        SdkDouble.enter("firebaseEventReport", eventName, parameters);
    }

    public static void canBindList(String callbackId) {
        SdkDouble.enter("canBindList", callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void alreadyBindList(String callbackId) {
        SdkDouble.enter("alreadyBindList", callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void check(String loginType, String method) {
        SdkDouble.enter("check", loginType, method).replyGeneric(method, Replies.SUCCESS);
    }

    public static void bind(String loginType, String method) {
        SdkDouble.enter("bind", loginType, method).replyGeneric(method, Replies.SUCCESS);
    }

    public static void userBindList(String phoneNumber, String callbackId) {
        SdkDouble.enter("userBindList", phoneNumber, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void gaProfileTrack(String typeName, String parameters) {
        SdkDouble.enter("gaProfileTrack", typeName, parameters);
    }

    public static void gaEventTrack(String typeName, String eventName, String parameters) {
        SdkDouble.enter("gaEventTrack", typeName, eventName, parameters);
    }

    public static void setGACommonParam(String parameters) {
        SdkDouble.enter("setGACommonParam", parameters);
    }

    public static void setLocalDeliverListener(LocalDeliverListener listener) {
        SdkDouble.Call call = SdkDouble.enter("setLocalDeliverListener", listener);
        SdkDouble.setDeliverListener(listener);
        call.answerIfScripted("notifyDeliver", param -> SdkDouble.notifyDeliver(listener, param));
    }

    public static void requestNotificationPermission() {
        SdkDouble.enter("requestNotificationPermission");
    }

    public static void setCertificationListener(SurveyInterface.SurveyInfoChanged listener) {
        SdkDouble.enter("setCertificationListener", listener)
            .answerIfScripted("onSuccess", data -> SdkDouble.infoChanged(listener, data));
    }

    public static void certificate(String certificationEvent, SurveyInterface.Result result) {
        SdkDouble.Call call = SdkDouble.enter("certificate", certificationEvent, result);
        SdkDouble.holdCertification(result);
        call.answer("onSuccess", Replies.SUCCESS, data -> SdkDouble.certification(result, true, data));
    }

    public static String getCertificationInfo() {
        return SdkDouble.enter("getCertificationInfo").returned(SdkDouble.certificationInfo());
    }

    public static void reCertificate(String certificationEvent, SurveyInterface.Result result) {
        SdkDouble.Call call = SdkDouble.enter("reCertificate", certificationEvent, result);
        SdkDouble.holdCertification(result);
        call.answer("onSuccess", Replies.SUCCESS, data -> SdkDouble.certification(result, true, data));
    }

    public static void refreshCertificate() {
        SdkDouble.enter("refreshCertificate");
    }

    public static String isCertificationEnable() {
        return SdkDouble.enter("isCertificationEnable").returned("true");
    }

    public static void setServerLanguage(String serverLanguage, String callbackId) {
        SdkDouble.enter("setServerLanguage", serverLanguage, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void getDeviceInfo(String callbackId) {
        SdkDouble.enter("getDeviceInfo", callbackId).reply(callbackId, Replies.deviceInfo());
    }

    public static void liveDetect(String yiDunEvent, String callbackId) {
        SdkDouble.enter("liveDetect", yiDunEvent, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void requestWXAuthorize(String callbackId) {
        SdkDouble.enter("requestWXAuthorize", callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void getWXAuthInfo(String callbackId) {
        SdkDouble.enter("getWXAuthInfo", callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void getYiDunCaptcha(String yiDunEvent, String callbackId) {
        SdkDouble.enter("getYiDunCaptcha", yiDunEvent, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void getAPIVersion(String callbackId) {
        SdkDouble.enter("getAPIVersion", callbackId).reply(callbackId, Replies.success("double-1.0"));
    }

    public static void hasGeneratedGuest(String callbackId) {
        SdkDouble.enter("hasGeneratedGuest", callbackId).reply(callbackId, Replies.success("false"));
    }

    public static void setPrivacy(String yiDunEvent, String callbackId) {
        SdkDouble.enter("setPrivacy", yiDunEvent, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void share(String shareEvent, String callbackId) {
        SdkDouble.enter("share", shareEvent, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void resetUserInfo(String dYTrackEvent, String callbackId) {
        SdkDouble.enter("resetUserInfo", dYTrackEvent, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void getUserInfo(String dYTrackEvent, String callbackId) {
        SdkDouble.enter("getUserInfo", dYTrackEvent, callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void getLiveInfo(String callbackId) {
        SdkDouble.enter("getLiveInfo", callbackId).reply(callbackId, Replies.SUCCESS);
    }

    public static void setConfig(String configEvent, String method) {
        SdkDouble.enter("setConfig", configEvent, method).replyGeneric(method, Replies.SUCCESS);
    }

    public static void iswInstalled(String method) {
        SdkDouble.enter("iswInstalled", method).replyGeneric(method, Replies.success("true"));
    }

    public static void showAIHelp(String showType) {
        SdkDouble.enter("showAIHelp", showType);
    }

    public static void setLoginUserInfo(String userInfo) {
        SdkDouble.enter("setLoginUserInfo", userInfo);
    }

    public static void logoutAIHelp() {
        SdkDouble.enter("logoutAIHelp");
    }

    public static void fetchAIHelpUnreadMessageCount() {
        SdkDouble.enter("fetchAIHelpUnreadMessageCount");
    }

    public static void registerAiHelpAsyncEventListener(String eventType, RegisterAiHelpAsyncEventListener listener) {
        SdkDouble.Call call = SdkDouble.enter("registerAiHelpAsyncEventListener", eventType, listener);
        SdkDouble.setAiHelpListener(listener);
        call.answerIfScripted("onEvent", jsonData -> SdkDouble.onEvent(listener, jsonData, eventType));
    }

    public static void setFirebaseCrashCustomKey(String customKey) {
        SdkDouble.enter("setFirebaseCrashCustomKey", customKey);
    }

    public static void reportFirebaseCrashLog(String crashLog) {
        SdkDouble.enter("reportFirebaseCrashLog", crashLog);
    }

    public static void setFirebaseCrashUserIdentifier(String userIdentifier) {
        SdkDouble.enter("setFirebaseCrashUserIdentifier", userIdentifier);
    }

    public static void reportFirebaseCrashException(String crashException) {
        SdkDouble.enter("reportFirebaseCrashException", crashException);
    }

    public static void showCollectUserInfo() {
        SdkDouble.enter("showCollectUserInfo");
    }

    public static void showCollectThirdInfo() {
        SdkDouble.enter("showCollectThirdInfo");
    }

    public static String getCustomKeyValue(String key, String defaultValue) {
        return SdkDouble.enter("getCustomKeyValue", key, defaultValue)
            .returned(SdkDouble.customKeyValue(key, defaultValue));
    }
}
