package com.corvel.bridge;

/** The way back from Java to the engine: a text for a method of a named engine object. */
public final class NativeMessages {
    private NativeMessages() {}

    /**
     * Sends {@code message} to the method {@code methodName} of the engine
     * object named {@code objectName}. Returns at once; the engine delivers it
     * on its main thread. Callable from any Java thread.
     */
    public static native void send(String objectName, String methodName, String message);
}
