package com.corvel.gamecenter.android.third;

import com.corvel.sdkdouble.SdkDouble;

/** Crash reports of exceptions caught by the game. */
public final class FirebaseExceptionHandler {
    private FirebaseExceptionHandler() {}

    public static void handleException(String name, String message, String stackTrace) {
        SdkDouble.enter("FirebaseExceptionHandler.handleException", name, message, stackTrace);
    }
}
