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
import java.util.function.Consumer;

/**
 * State and controls of the SDK double: the calls it received, the answers it
 * gave, what is scripted for the next call of a method (an answer text, no
 * answer, a failure, an answer on the calling thread), the values its
 * returning methods answer, and the SDK thread on which it answers and calls
 * listeners.
 */
public final class SdkDouble {
    /** The engine object that receives the SDK's replies. */
    public static final String RECEIVER = "NativeCallBack";
    /** The receiver's method for replies that name their method inside the text. */
    public static final String GENERIC_REPLY = "onNativeCallback";

    private static final Object lock = new Object();
    private static final List<List<String>> calls = new ArrayList<>();
    private static final List<List<String>> answers = new ArrayList<>();
    private static final Map<String, Script> scripts = new HashMap<>();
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

    /**
     * Records a call and throws the failure scripted for it, if any; the call
     * answers through what is returned, as scripted.
     */
    public static Call enter(String method, Object... args) {
        record(method, args);
        Script script;
        synchronized (lock) {
            script = scripts.remove(method);
        }
        if (script == null) {
            script = new Script();
        }
        if (script.failure != null) {
            throw new IllegalStateException(script.failure);
        }
        return new Call(method, script);
    }

    /** The calls recorded since the last take, as a JSON array of [method, argument...] arrays. */
    public static String takeCalls() {
        return take(calls);
    }

    /**
     * The answers given since the last take, as a JSON array of [method,
     * target, text] arrays: the target is the reply name, the generic reply's
     * method or the listener method called; the text is what it received.
     */
    public static String takeAnswers() {
        return take(answers);
    }

    /** The next call of {@code method} throws an IllegalStateException with {@code message}. */
    public static void failNext(String method, String message) {
        script(method).failure = message;
    }

    /**
     * The next call of {@code method} answers {@code text} (null allowed)
     * instead of its default; a listener registration, which is silent by
     * default, tells its listener. A returning method returns it.
     */
    public static void scriptAnswer(String method, String text) {
        Script script = script(method);
        script.answered = true;
        script.answer = text;
    }

    /** The next call of {@code method} answers nothing. */
    public static void scriptSilence(String method) {
        script(method).silent = true;
    }

    /** The next call of {@code method} answers on the calling thread, before it returns. */
    public static void answerNextOnCallingThread(String method) {
        script(method).here = true;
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

    /** Forgets everything: calls, answers, scripts, values and listeners. */
    public static void reset() throws InterruptedException, TimeoutException {
        awaitIdle();
        synchronized (lock) {
            calls.clear();
            answers.clear();
            scripts.clear();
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
        sdkThread.execute(() -> notifyDeliver(listener, param));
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
        sdkThread.execute(() -> onEvent(listener, jsonData, tag));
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
        return "{\"toString\":" + Json.quote(listener.toString())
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

    /** Keeps the listener of the latest certification request, which answerCertification answers again. */
    public static void holdCertification(SurveyInterface.Result result) {
        synchronized (lock) {
            certificationResult = result;
        }
    }

    /** Calls the delivery listener here and records how it returned. */
    public static void notifyDeliver(LocalDeliverListener listener, String param) {
        try {
            listener.notifyDeliver(param, new DeliverCallback(param));
            record("notifyDeliver.returned", param);
        } catch (RuntimeException e) {
            record("notifyDeliver.failed", e.getClass().getName(), e.getMessage());
        }
    }

    /** Calls the customer-support listener here with an object whose toString is {@code tag}. */
    public static void onEvent(RegisterAiHelpAsyncEventListener listener, String jsonData, String tag) {
        listener.onEvent(jsonData, new StringBuilder(tag));
        record("onEvent.returned", jsonData);
    }

    /** Calls a certification listener here and records how it returned. */
    public static void certification(SurveyInterface.Result result, boolean success, String data) {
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
    }

    /** Tells a certification-information listener here and records how it returned. */
    public static void infoChanged(SurveyInterface.SurveyInfoChanged listener, String data) {
        try {
            listener.onSuccess(data);
            record("onSuccess.returned", data);
        } catch (RuntimeException e) {
            record("certification.failed", e.getClass().getName(), e.getMessage());
        }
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
        sdkThread.execute(() -> certification(result, success, data));
    }

    private static Script script(String method) {
        synchronized (lock) {
            return scripts.computeIfAbsent(method, key -> new Script());
        }
    }

    private static String take(List<List<String>> list) {
        List<List<String>> taken;
        synchronized (lock) {
            taken = new ArrayList<>(list);
            list.clear();
        }
        return Json.table(taken);
    }

    private static void recordAnswer(String method, String target, String text) {
        List<String> answer = Arrays.asList(method, target, text);
        synchronized (lock) {
            answers.add(answer);
        }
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

    /** What is scripted for the next call of one method. */
    private static final class Script {
        String failure;
        boolean answered;
        String answer;
        boolean silent;
        boolean here;
    }

    /** One call in progress: it answers as scripted, else with its default. */
    public static final class Call {
        private final String method;
        private final Script script;

        Call(String method, Script script) {
            this.method = method;
            this.script = script;
        }

        /** A named reply to the receiver's method {@code replyName}. */
        public void reply(String replyName, String defaultText) {
            answer(replyName, defaultText, text -> NativeMessages.send(RECEIVER, replyName, text));
        }

        /** A generic reply: {@code method}, a semicolon and the text. */
        public void replyGeneric(String replyMethod, String defaultText) {
            answer(replyMethod, defaultText,
                text -> NativeMessages.send(RECEIVER, GENERIC_REPLY, replyMethod + ";" + text));
        }

        /** An answer through a listener's method {@code target}. */
        public void answer(String target, String defaultText, Consumer<String> send) {
            if (script.silent) {
                return;
            }
            String text = script.answered ? script.answer : defaultText;
            recordAnswer(method, target, text);
            if (script.here) {
                send.accept(text);
            } else {
                sdkThread.execute(() -> send.accept(text));
            }
        }

        /** A listener hears only what a test scripted for it. */
        public void answerIfScripted(String target, Consumer<String> send) {
            if (script.answered) {
                answer(target, null, send);
            }
        }

        /** The value a returning method gives: the scripted one, else {@code value}. */
        public String returned(String value) {
            return script.answered ? script.answer : value;
        }
    }
}
