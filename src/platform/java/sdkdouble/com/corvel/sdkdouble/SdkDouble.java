package com.corvel.sdkdouble;

import com.corvel.bridge.NativeMessages;
import com.corvel.sdk.sdk_inter_layer.interfaces.LocalDeliverListener;
import com.corvel.sdk.sdk_inter_layer.interfaces.RegisterAiHelpAsyncEventListener;
import com.corvel.sdk.sdk_inter_layer.interfaces.SurveyInterface;
import java.lang.reflect.Proxy;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

/**
 * State and controls of the SDK double: the calls it received, failures
 * scripted for the next call of a method, the values its returning methods
 * answer, and the SDK thread on which it answers and calls listeners.
 */
public final class SdkDouble {
    /** The engine object that receives the SDK's replies. */
    public static final String RECEIVER = "NativeCallBack";
    /** The receiver's method for replies that name their method inside the text. */
    public static final String GENERIC_REPLY = "onNativeCallback";

    private static final Object lock = new Object();
    private static final List<List<String>> calls = new ArrayList<>();
    private static final Map<String, String> failures = new HashMap<>();
    private static final Map<String, String> customKeyValues = new HashMap<>();
    private static String certificationInfo;
    private static LocalDeliverListener deliverListener;
    private static SurveyInterface.Result certificationResult;
    private static RegisterAiHelpAsyncEventListener aiHelpListener;
    private static final List<Thread> answerThreads = new ArrayList<>();

    private static final ExecutorService sdkThread = Executors.newSingleThreadExecutor(task -> {
        Thread thread = new Thread(task, "corvel-sdk-double");
        thread.setDaemon(true);
        return thread;
    });

    private SdkDouble() {}

    /** Records a call and throws the failure scripted for it, if any. */
    public static void enter(String method, Object... args) {
        record(method, args);
        String failure;
        synchronized (lock) {
            failure = failures.remove(method);
        }
        if (failure != null) {
            throw new IllegalStateException(failure);
        }
    }

    /** The calls recorded since the last take, as a JSON array of [method, argument...] arrays. */
    public static String takeCalls() {
        List<List<String>> taken;
        synchronized (lock) {
            taken = new ArrayList<>(calls);
            calls.clear();
        }
        StringBuilder json = new StringBuilder("[");
        for (int i = 0; i < taken.size(); ++i) {
            if (i > 0) {
                json.append(',');
            }
            json.append('[');
            List<String> call = taken.get(i);
            for (int j = 0; j < call.size(); ++j) {
                if (j > 0) {
                    json.append(',');
                }
                appendJson(json, call.get(j));
            }
            json.append(']');
        }
        return json.append(']').toString();
    }

    /** The next call of {@code method} throws an IllegalStateException with {@code message}. */
    public static void failNext(String method, String message) {
        synchronized (lock) {
            failures.put(method, message);
        }
    }

    public static void setCustomKeyValue(String key, String value) {
        synchronized (lock) {
            customKeyValues.put(key, value);
        }
    }

    public static void setCertificationInfo(String info) {
        synchronized (lock) {
            certificationInfo = info;
        }
    }

    /** Forgets everything: calls, scripted failures, values and listeners. */
    public static void reset() throws InterruptedException, TimeoutException {
        awaitIdle();
        synchronized (lock) {
            calls.clear();
            failures.clear();
            customKeyValues.clear();
            certificationInfo = null;
            deliverListener = null;
            certificationResult = null;
            aiHelpListener = null;
        }
    }

    /** Waits until the SDK thread has done everything handed to it so far. */
    public static void awaitIdle() throws InterruptedException, TimeoutException {
        try {
            sdkThread.submit(() -> {}).get(10, TimeUnit.SECONDS);
        } catch (java.util.concurrent.ExecutionException e) {
            throw new IllegalStateException(e);
        }
    }

    /** A named reply, sent from the SDK thread. */
    public static void reply(String callbackId, String text) {
        sdkThread.execute(() -> NativeMessages.send(RECEIVER, callbackId, text));
    }

    /** A generic reply: the method name, a semicolon and the data. */
    public static void replyGeneric(String method, String data) {
        sdkThread.execute(() -> NativeMessages.send(RECEIVER, GENERIC_REPLY, method + ";" + data));
    }

    /** Tells the registered delivery listener of {@code param} on the SDK thread. */
    public static void deliver(String param) {
        LocalDeliverListener listener;
        synchronized (lock) {
            listener = deliverListener;
        }
        if (listener == null) {
            throw new IllegalStateException("no delivery listener");
        }
        sdkThread.execute(() -> {
            try {
                listener.notifyDeliver(param, new DeliverCallback(param));
                record("notifyDeliver.returned", param);
            } catch (RuntimeException e) {
                record("notifyDeliver.failed", e.getClass().getName(), e.getMessage());
            }
        });
    }

    /** Answers the held certification listener again on the SDK thread, by "onSuccess" or "onFail". */
    public static void answerCertification(String outcome, String data) {
        answer(heldCertification(), isSuccess(outcome), data);
    }

    /**
     * Answers the held certification listener from {@code threads} threads of
     * their own at once, each with {@code calls} successes "thread:call" in
     * order. Returns once they run; {@link #awaitAnswerThreads} waits for them.
     */
    public static void answerCertificationFromThreads(String threads, String calls) {
        SurveyInterface.Result result = heldCertification();
        int threadCount = Integer.parseInt(threads);
        int callCount = Integer.parseInt(calls);
        List<Thread> started = new ArrayList<>(threadCount);
        for (int t = 0; t < threadCount; ++t) {
            String name = Integer.toString(t);
            Thread thread = new Thread(() -> {
                for (int c = 0; c < callCount; ++c) {
                    result.onSuccess(name + ":" + c);
                }
            }, "corvel-sdk-double-answer-" + t);
            thread.setDaemon(true);
            started.add(thread);
        }
        synchronized (lock) {
            answerThreads.addAll(started);
        }
        for (Thread thread : started) {
            thread.start();
        }
    }

    /** Waits until the threads of {@link #answerCertificationFromThreads} are done; false after 30 seconds. */
    public static String awaitAnswerThreads() throws InterruptedException {
        List<Thread> threads;
        synchronized (lock) {
            threads = new ArrayList<>(answerThreads);
            answerThreads.clear();
        }
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(30);
        for (Thread thread : threads) {
            thread.join(Math.max(1, TimeUnit.NANOSECONDS.toMillis(deadline - System.nanoTime())));
            if (thread.isAlive()) {
                return "false";
            }
        }
        return "true";
    }

    /** Tells the registered customer-support listener of an event, with an object whose toString is {@code tag}. */
    public static void aiHelpEvent(String jsonData, String tag) {
        RegisterAiHelpAsyncEventListener listener;
        synchronized (lock) {
            listener = aiHelpListener;
        }
        if (listener == null) {
            throw new IllegalStateException("no customer-support listener");
        }
        sdkThread.execute(() -> {
            listener.onEvent(jsonData, new StringBuilder(tag));
            record("onEvent.returned", jsonData);
        });
    }

    /** How the delivery listener behaves as a Java object, as a JSON object. */
    public static String probeDeliverListener() {
        LocalDeliverListener listener;
        synchronized (lock) {
            listener = deliverListener;
        }
        if (listener == null) {
            throw new IllegalStateException("no delivery listener");
        }
        Object other = new Object();
        return "{\"toString\":" + quote(listener.toString())
            + ",\"equalsSelf\":" + listener.equals(listener)
            + ",\"equalsOther\":" + listener.equals(other)
            + ",\"hashIsIdentity\":" + (listener.hashCode() == System.identityHashCode(listener))
            + ",\"isProxy\":" + Proxy.isProxyClass(listener.getClass()) + "}";
    }

    /** The code points of a text as Java holds it, in hex and comma-separated; null for null. */
    public static String codePoints(String text) {
        if (text == null) {
            return null;
        }
        return String.join(",", text.codePoints().mapToObj(Integer::toHexString).toList());
    }

    public static String certificationInfo() {
        synchronized (lock) {
            return certificationInfo;
        }
    }

    public static String customKeyValue(String key, String defaultValue) {
        synchronized (lock) {
            return customKeyValues.containsKey(key) ? customKeyValues.get(key) : defaultValue;
        }
    }

    public static void setAiHelpListener(RegisterAiHelpAsyncEventListener listener) {
        synchronized (lock) {
            aiHelpListener = listener;
        }
    }

    public static void setDeliverListener(LocalDeliverListener listener) {
        synchronized (lock) {
            deliverListener = listener;
        }
    }

    /** Keeps the listener and answers it with success on the SDK thread. */
    public static void holdCertification(SurveyInterface.Result result, String data) {
        synchronized (lock) {
            certificationResult = result;
        }
        answer(result, true, data);
    }

    private static SurveyInterface.Result heldCertification() {
        synchronized (lock) {
            if (certificationResult == null) {
                throw new IllegalStateException("no certification listener");
            }
            return certificationResult;
        }
    }

    private static boolean isSuccess(String outcome) {
        switch (outcome) {
            case "onSuccess":
                return true;
            case "onFail":
                return false;
            default:
                throw new IllegalArgumentException("outcome " + outcome);
        }
    }

    private static void answer(SurveyInterface.Result result, boolean success, String data) {
        sdkThread.execute(() -> {
            try {
                if (success) {
                    result.onSuccess(data);
                } else {
                    result.onFail(data);
                }
                record(success ? "onSuccess.returned" : "onFail.returned", data);
            } catch (RuntimeException e) {
                record("certification.failed", e.getClass().getName(), e.getMessage());
            }
        });
    }

    private static void record(String method, Object... args) {
        List<String> call = new ArrayList<>(args.length + 1);
        call.add(method);
        for (Object arg : args) {
            call.add(describe(arg));
        }
        synchronized (lock) {
            calls.add(call);
        }
    }

    private static String describe(Object value) {
        if (value == null || value instanceof String) {
            return (String) value;
        }
        Class<?> type = value.getClass();
        if (Proxy.isProxyClass(type)) {
            return "proxy:" + String.join(",", Arrays.stream(type.getInterfaces()).map(Class::getName).toList());
        }
        return type.getName();
    }

    private static String quote(String text) {
        StringBuilder json = new StringBuilder();
        appendJson(json, text);
        return json.toString();
    }

    private static void appendJson(StringBuilder json, String text) {
        if (text == null) {
            json.append("null");
            return;
        }
        json.append('"');
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            switch (c) {
                case '"' -> json.append("\\\"");
                case '\\' -> json.append("\\\\");
                default -> {
                    if (c < 0x20) {
                        json.append(String.format("\\u%04x", (int) c));
                    } else {
                        json.append(c);
                    }
                }
            }
        }
        json.append('"');
    }

    /** The SDK's answer object for one delivery; each answer is recorded with the thread it came on. */
    private static final class DeliverCallback implements LocalDeliverListener.Callback {
        private final String param;

        DeliverCallback(String param) {
            this.param = param;
        }

        @Override
        public void onConfirm() {
            record("onConfirm", param, Thread.currentThread().getName());
        }

        @Override
        public void onCancel(String code, String errorInfo) {
            record("onCancel", param, code, errorInfo, Thread.currentThread().getName());
        }
    }
}
