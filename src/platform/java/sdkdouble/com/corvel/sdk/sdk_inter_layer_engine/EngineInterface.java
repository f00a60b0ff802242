package com.corvel.sdk.sdk_inter_layer_engine;

import com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener;
import com.corvel.sdk.sdk_inter_layer.interfaces.RegisterAiHelpAsyncEventListener;
import com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface;
import com.corvel.sdkdouble.SdkDouble;

/**
 * The platform SDK's bridge class as the game sees it, played by a double:
 * every call is recorded, and calls that carry a reply name are answered on
 * the SDK's own thread through the engine's receiver object, as the SDK does.
 */
public final class EngineInterface {
    private static final String SUCCESS = "{\"code\":0,\"error\":\"\",\"result\":\"\"}";

    private EngineInterface() {}

    public static void requestNotificationPermission() {
        SdkDouble.enter("requestNotificationPermission");
    }

    public static String getCertificationInfo() {
        SdkDouble.enter("getCertificationInfo");
        return SdkDouble.certificationInfo();
    }

    public static void updateServerUrl(String serverUrl) {
        SdkDouble.enter("updateServerUrl", serverUrl);
    }

    public static void appsFlyerEventReport(String eventName, String parameters) {
        SdkDouble.enter("appsFlyerEventReport", eventName, parameters);
    }

    public static void gaEventTrack(String typeName, String eventName, String parameters) {
        SdkDouble.enter("gaEventTrack", typeName, eventName, parameters);
    }

    public static void silentLogin(String callbackId) {
        SdkDouble.enter("silentLogin", callbackId);
        SdkDouble.reply(callbackId, SUCCESS);
    }

    public static void check(String loginType, String method) {
        SdkDouble.enter("check", loginType, method);
        SdkDouble.replyGeneric(method, SUCCESS);
    }

    public static void init(String initEvent, String callbackId) {
        SdkDouble.enter("init", initEvent, callbackId);
        SdkDouble.reply(callbackId, SUCCESS);
    }

    public static void setLocalDeliverListener(LocalDeliverListener listener) {
        SdkDouble.enter("setLocalDeliverListener", listener);
        SdkDouble.setDeliverListener(listener);
    }

    public static void certificate(String certificationEvent, SurveyInterface.Result result) {
        SdkDouble.enter("certificate", certificationEvent, result);
        SdkDouble.holdCertification(result, SUCCESS);
    }

    public static void registerAiHelpAsyncEventListener(String eventType, RegisterAiHelpAsyncEventListener listener) {
        SdkDouble.enter("registerAiHelpAsyncEventListener", eventType, listener);
        SdkDouble.setAiHelpListener(listener);
    }

    public static String getCustomKeyValue(String key, String defaultValue) {
        SdkDouble.enter("getCustomKeyValue", key, defaultValue);
        return SdkDouble.customKeyValue(key, defaultValue);
    }
}
