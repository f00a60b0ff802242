package com.corvel.sdk.sdk_inter_layer.interfaces;

/** Customer-support events, with the SDK object that came with each. */
public interface RegisterAiHelpAsyncEventListener {
    void onEvent(String jsonData, Object object);
}
