package com.corvel.sdk.sdk_inter_layer.interfaces;

/** Listeners of the real-name certification. */
public interface SurveyInterface {
    /** The certification information changed. */
    interface SurveyInfoChanged {
        void onSuccess(String data);
    }

    /** The outcome of one certification request. */
    interface Result {
        void onSuccess(String data);

        void onFail(String data);
    }
}
