package com.corvel.bridge;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * The invocation handler of every listener proxy made by the native bridge.
 * Calls of the listener interface go to the native handler registered under
 * {@code id}; once the native side has dropped the proxy its id is unknown
 * there and late calls do nothing. The methods of {@code Object} are answered
 * here, so a proxy can live in Java collections without crossing to native
 * code.
 */
public final class NativeInvocationHandler implements InvocationHandler {
    private final long id;
    private final String interfaceName;

    private NativeInvocationHandler(long id, String interfaceName) {
        this.id = id;
        this.interfaceName = interfaceName;
    }

    /** A proxy implementing the interface of the given binary name. */
    public static Object newProxy(String interfaceName, long id) throws ClassNotFoundException {
        ClassLoader loader = NativeInvocationHandler.class.getClassLoader();
        Class<?> type = Class.forName(interfaceName, false, loader);
        if (!type.isInterface()) {
            throw new IllegalArgumentException(interfaceName + " is not an interface");
        }
        return Proxy.newProxyInstance(loader, new Class<?>[] {type}, new NativeInvocationHandler(id, type.getName()));
    }

    @Override
    public Object invoke(Object proxy, Method method, Object[] args) {
        if (method.getDeclaringClass() == Object.class) {
            switch (method.getName()) {
                case "equals":
                    return proxy == args[0];
                case "hashCode":
                    return System.identityHashCode(proxy);
                case "toString":
                    return interfaceName + "@native:" + id;
                default:
                    break;
            }
        }
        invokeNative(id, method.getName(), args == null ? new Object[0] : args);
        return null;
    }

    private static native void invokeNative(long id, String method, Object[] args);
}
