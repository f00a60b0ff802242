/*
 * Sends each SDK operation across the Java bridge as one static call on a single Java class. Every
 * invoke method first writes a console line with its label, the Java method name and, in most
 * cases, its masked texts, then passes the unmasked arguments to Call or CallText. Both fetch the
 * class handle from sdkMidLayer on every call, so an operation follows the bridge installed at
 * that moment. The handle and its generation number are the only state kept here.
 */
#include "sdk/JavaBridgeUtils.h"

#include "platform/engine/services/Console.h"
#include "platform/java/JavaBridge.h"
#include "sdk/SecretMask.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace EngineSdkConverter::SDK {

namespace {

using Text = JavaBridgeUtils::Text;

// Used for the log line only; the Java call gets the text itself. No text and an empty text look
// the same in the log, though they differ for Java.
std::string Shown(Text text) { return text ? SecretMask::Mask(*text) : std::string(); }

// "<prefix><sdkType>", then ": " and each text.
template <class... T>
void WriteLine(std::string_view prefix, std::string_view sdkType, const T&... texts) {
    // With the prefix "invokeWithParams: ", the type "login" and the texts "a" and none, the line
    // reads "invokeWithParams: login: a: ".
    std::string line(prefix);
    line += sdkType;
    ((line += ": ", line += texts), ...);
    // The engine console itself: the framework log may have no sinks yet
    // (before start-up, during a restart) or echo to the console twice.
    Engine::Console::Log(line);
}

// Callers write N out, as in Call<2>, because it cannot be deduced from a braced argument list.
template <std::size_t N>
void Call(std::string_view sdkType, const std::array<Java::JavaValue, N>& args) {
    JavaBridgeUtils::sdkMidLayer()->CallStatic(sdkType, args);
}

template <std::size_t N>
std::optional<std::string> CallText(std::string_view sdkType, const std::array<Java::JavaValue, N>& args) {
    return JavaBridgeUtils::sdkMidLayer()->CallStaticText(sdkType, args);
}

}  // namespace

std::shared_ptr<Java::IJavaClass> JavaBridgeUtils::sdkMidLayer() {
    static std::mutex mutex;
    static std::shared_ptr<Java::IJavaClass> handle;
    static std::uint64_t generation = 0;
    std::lock_guard lock(mutex);
    // Read before the bridge is used: if another bridge is installed in between, the older number
    // is stored and the next call looks the class up again.
    const std::uint64_t current = Java::JavaBridge::Generation();
    if (!handle || generation != current) {
        // Dropped before the lookup, so that when FindClass throws, no handle of the former bridge
        // remains and the next call tries again.
        handle.reset();
        handle = Java::JavaBridge::Current().FindClass(sdkMidLayerPath);
        generation = current;
    }
    // The caller gets its own share of the handle, which stays valid through its Java call even if
    // the static one is replaced meanwhile. The lock covers the lookup, not that call.
    return handle;
}

void JavaBridgeUtils::invokeWithNone(std::string_view sdkType) {
    WriteLine("invokeWithNone: ", sdkType);
    Call<0>(sdkType, {});
}

std::optional<std::string> JavaBridgeUtils::invokeWithNoneReturn(std::string_view sdkType) {
    WriteLine("invokeWithNoneReturn: ", sdkType);
    return CallText<0>(sdkType, {});
}

void JavaBridgeUtils::invokeWithParams(std::string_view sdkType, Text args) {
    WriteLine("invokeWithParams: ", sdkType, Shown(args));
    Call<1>(sdkType, {args});
}

void JavaBridgeUtils::invokeWithTwoParams(std::string_view sdkType, Text argsOne, Text argsTwo) {
    WriteLine("invokeWithParams: ", sdkType, Shown(argsOne), Shown(argsTwo));
    Call<2>(sdkType, {argsOne, argsTwo});
}

void JavaBridgeUtils::invokeWithThreeParams(std::string_view sdkType, Text argsOne, Text argsTwo, Text argsThree) {
    WriteLine("invokeWithParams: ", sdkType, Shown(argsOne), Shown(argsTwo), Shown(argsThree));
    Call<3>(sdkType, {argsOne, argsTwo, argsThree});
}

void JavaBridgeUtils::invokeWithCallback(std::string_view sdkType, Text callbackId) {
    WriteLine("invokeWithCallback: ", sdkType, Shown(callbackId));
    Call<1>(sdkType, {callbackId});
}

void JavaBridgeUtils::invokeWithTwoCallback(std::string_view sdkType, Text callbackIdF, Text callbackIdS) {
    WriteLine("invokeWithTwoCallback: ", sdkType, Shown(callbackIdF), Shown(callbackIdS));
    Call<2>(sdkType, {callbackIdF, callbackIdS});
}

void JavaBridgeUtils::invokeWithAll(std::string_view sdkType, Text args, Text callbackId) {
    WriteLine("invokeWithAll: ", sdkType, Shown(args), Shown(callbackId));
    Call<2>(sdkType, {args, callbackId});
}

void JavaBridgeUtils::invokeWithJavaObject(std::string_view sdkType, const Java::JavaObject& callback) {
    WriteLine("invokeWithJavaObject: ", sdkType);
    Call<1>(sdkType, {callback});
}

// Unlike the other methods that take texts, this one leaves the text out of its log line.
void JavaBridgeUtils::invokeWithJavaObject(std::string_view sdkType, Text args, const Java::JavaObject& callback) {
    WriteLine("invokeWithParamsAndJavaObject: ", sdkType);
    Call<2>(sdkType, {args, callback});
}

std::optional<std::string> JavaBridgeUtils::invokeWithTwoReturn(std::string_view sdkType, Text argsOne, Text argsTwo) {
    WriteLine("invokeWithOneReturn: ", sdkType, Shown(argsOne), Shown(argsTwo));
    return CallText<2>(sdkType, {argsOne, argsTwo});
}

}  // namespace EngineSdkConverter::SDK
