package com.corvel.sdk.sdk_inter_layer.interfaces;

/** Told of each local delivery; the game answers through the callback. */
public interface LocalDeliverListener {
    void notifyDeliver(String param, Callback callback);

    /** The game's answer to one delivery. */
    interface Callback {
        void onConfirm();

        void onCancel(String code, String errorInfo);
    }
}
