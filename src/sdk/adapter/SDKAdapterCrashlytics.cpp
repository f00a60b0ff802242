// The crash reporter of SDKAdapter.
#include "sdk/adapter/Metadata.h"
#include "sdk/adapter/SDKAdapter.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "framework/log/Log.h"
#include "framework/utility/StackFrameHelper.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/app/UnhandledExceptions.h"
#include "platform/java/JavaBridge.h"
#include "sdk/SecretMask.h"
#include "sdk/operations/NativeInterface.h"
#include "sdk/records/crash/FirebaseCrashCustomKeyBuilder.h"
#include "sdk/records/crash/FirebaseCrashLogBuilder.h"
#include "sdk/records/crash/FirebaseCrashUserIdentifierBuilder.h"

#include <array>

namespace Framework::Extensions {

namespace {

namespace Sdk = EngineSdkConverter::SDK;

// Looked up by name at run time, so it has to match the full name of the Java class; the C++
// compiler cannot notice a mismatch.
constexpr std::string_view kJavaExceptionHandler = "com.corvel.gamecenter.android.third.FirebaseExceptionHandler";

std::string Masked(std::string_view text) { return Sdk::SecretMask::Mask(text); }

std::string FullText(const std::exception& e) { return ExceptionTypeName(e) + ": " + e.what(); }

// The stack the exception carries; for a foreign one, where it is being handled.
std::string StackOf(const std::exception& e) {
    if (const auto* trace = ExceptionStackTrace(e)) return Utility::StackFrameHelper::GetStackTraceString(*trace);
    return Utility::StackFrameHelper::GetStackTraceString();
}

// Callers append at the back, so taking from the front drops the oldest: with a limit of 64, the
// 65th entry pushes out the first.
template <class T>
void KeepLast(std::deque<T>& cache, std::size_t limit) {
    while (cache.size() > limit) cache.pop_front();
}

}  // namespace

// Must run before the crash service reports its result, since OnFirebaseInitialized ignores a
// result that comes earlier. The flag makes repeated calls do nothing.
void SDKAdapter::InitCrashlytics() {
    if (_initCrashlyticsCall) return;
    _initCrashlyticsCall = true;

    auto& logEvent = Engine::Console::LogMessageReceived();
    // Removing before adding keeps the handler from being subscribed twice, which would report
    // each log entry twice.
    logEvent.Remove(&HandleLog);
    logEvent.Add(&HandleLog);
    auto& unhandled = Engine::UnhandledExceptions::ExceptionRaised();
    unhandled.Remove(&HandleUnhandledException);
    unhandled.Add(&HandleUnhandledException);

    // Readiness is still undecided here, because it changes only after the flag above is set. The
    // metadata therefore goes into the key cache and is sent once the service is ready.
    SetCrashlyticsCustomKeyValue(MetadataBuilder::METADATA_KEY, MetadataBuilder::BuildMetadataJson());
}

void SDKAdapter::OnFirebaseInitialized(bool success) {
    Log::Info("SDKAdapter.OnFirebaseInitialized:{0}, _initCrashlyticsCalled:{1}", success, _initCrashlyticsCall);
    // Leaves readiness undecided, so writers go on caching. The log line above comes first so that
    // ignored results are recorded as well.
    if (!_initCrashlyticsCall) return;
    _firebaseInitialized = success ? Readiness::Ready : Readiness::NotReady;

    if (_firebaseInitialized == Readiness::Ready) {
        // The user id and the keys are sent before the exceptions and log lines, so that they are
        // already set when those reports arrive.
        if (_cachedCrashlyticsUserId) {
            Sdk::NativeInterface::SetFirebaseCrashUserIdentifier(
                Sdk::FirebaseCrashUserIdentifierBuilder().SetIdentifier(*_cachedCrashlyticsUserId).Build());
        }
        // Calls the native side directly. With readiness already set to Ready,
        // SetCrashlyticsCustomKeyValue would remove each key from the very dictionary this loop
        // walks.
        for (const auto& [key, value] : CachedCrashlyticsCustomKv) {
            Sdk::NativeInterface::SetFirebaseCrashCustomKey(
                Sdk::FirebaseCrashCustomKeyBuilder().SetKey(key).SetValue(value).Build());
        }
        for (const auto& exception : CachedCrashlyticsExceptions) ReportCrashException(exception);
        for (const std::string& line : CachedMsg) {
            Sdk::NativeInterface::ReportFirebaseCrashLog(Sdk::FirebaseCrashLogBuilder().SetMessage(line).Build());
        }
    }
    // Runs for both results: after a success, a second one must not send the same data again;
    // after a failure, the data has nowhere to go.
    CachedCrashlyticsExceptions.clear();
    CachedMsg.clear();
    _cachedCrashlyticsUserId.reset();
    CachedCrashlyticsCustomKv.Clear();
}

void SDKAdapter::CrashlyticsLog(std::string_view message) {
    if (_firebaseInitialized == Readiness::NotReady) return;
    // Masked ahead of the branch, so the cache holds the masked text too.
    std::string line = Masked(message);
    if (_firebaseInitialized == Readiness::Ready) {
        Sdk::NativeInterface::ReportFirebaseCrashLog(Sdk::FirebaseCrashLogBuilder().SetMessage(std::move(line)).Build());
        return;
    }
    // The prefix marks lines that waited, since they reach the service later than they were
    // written.
    CachedMsg.push_back("[Cached]" + line);
    KeepLast(CachedMsg, kMaxCached);
}

void SDKAdapter::CrashlyticsLogCustomException(const std::exception& exception) {
    if (_firebaseInitialized == Readiness::NotReady) return;
    // Built at once even if it will only be cached: the exception may be gone by the time the
    // cache is sent, and a stack taken then would show the wrong place.
    auto record = Sdk::FirebaseCrashExceptionTypeBuilder()
                      .SetName(ExceptionTypeName(exception))
                      .SetMessage(Masked(exception.what()))
                      .SetStackTrace(StackOf(exception))
                      .Build();
    if (_firebaseInitialized == Readiness::Ready) {
        ReportCrashException(record);
        return;
    }
    CachedCrashlyticsExceptions.push_back(std::move(record));
    KeepLast(CachedCrashlyticsExceptions, kMaxCached);
}

void SDKAdapter::SetCrashlyticsUserId(std::string_view userId) {
    if (_firebaseInitialized == Readiness::NotReady) return;
    if (_firebaseInitialized == Readiness::Ready) {
        _cachedCrashlyticsUserId.reset();
        Sdk::NativeInterface::SetFirebaseCrashUserIdentifier(
            Sdk::FirebaseCrashUserIdentifierBuilder().SetIdentifier(std::string(userId)).Build());
        return;
    }
    // One slot is enough, as a newer id replaces the older one.
    _cachedCrashlyticsUserId = std::string(userId);
}

void SDKAdapter::SetCrashlyticsCustomKeyValue(std::string_view key, std::string_view value) {
    if (key.empty()) return;
    if (_firebaseInitialized == Readiness::NotReady) return;
    const std::string ownKey(key);
    if (_firebaseInitialized == Readiness::Ready) {
        CachedCrashlyticsCustomKv.Remove(ownKey);
        Sdk::NativeInterface::SetFirebaseCrashCustomKey(
            Sdk::FirebaseCrashCustomKeyBuilder().SetKey(ownKey).SetValue(std::string(value)).Build());
        return;
    }
    // Unlike lines and exceptions, keys are not trimmed to kMaxCached.
    CachedCrashlyticsCustomKv.Set(ownKey, std::string(value));
}

// Splits a logged message into type name and text. "std::runtime_error: bad: x" gives
// "std::runtime_error" and "bad: x": the pair at 3 is skipped, and the colon at 18 ends the name.
// "Could not load: x" has a space before its colon, so it stays whole under "Exception".
std::pair<std::string, std::string> SDKAdapter::SplitExceptionMessage(std::string_view message) {
    // The first colon that is not half of a "::".
    std::size_t colon = 0;
    // Stepping by two passes both halves of a "::"; stepping by one would take the second half for
    // a single colon.
    for (colon = message.find(':'); colon != std::string_view::npos; colon = message.find(':', colon + 2)) {
        // The size test comes first because a colon at the very end has no next character; "Oops:"
        // gives the name "Oops" and an empty text.
        if (colon + 1 >= message.size() || message[colon + 1] != ':') break;
    }
    if (colon != std::string_view::npos) {
        const std::string name(Trim(message.substr(0, colon)));
        // Trimmed beforehand, so only a space inside the part rules it out as a name.
        if (name.find(' ') == std::string::npos) return {name, std::string(Trim(message.substr(colon + 1)))};
    }
    return {"Exception", std::string(message)};
}

void SDKAdapter::HandleLog(std::string_view condition, std::string_view stackTrace, Engine::LogType type) {
    if (type != Engine::LogType::Error && type != Engine::LogType::Exception) return;
    // The views may not outlive this call, while posted work runs later, so the work owns copies.
    std::string message(condition);
    std::string stack(stackTrace);
    auto work = [message = std::move(message), stack = std::move(stack), type] {
        if (type == Engine::LogType::Error) {
            CrashlyticsLog(message);
            return;
        }
        HandleExceptionLog(message, stack);
    };
    // The caches and the readiness state have no lock and belong to the main thread, so entries
    // logged on other threads are posted there.
    if (Engine::IsMainThread()) {
        work();
        return;
    }
    Engine::PostToMainThread(std::move(work));
}

void SDKAdapter::HandleExceptionLog(const std::string& message, const std::string& stackTrace) {
    // Masking comes before both the log line and the split, so the name and text passed to Java
    // derive from the masked message.
    const std::string masked = Masked(message);
    Log::Info("FirebaseCrashLogger.HandleException  message:" + masked + ",stackTraceString:" + stackTrace +
              ",type:" + "Exception");
    const auto [name, text] = SplitExceptionMessage(masked);
    CallJavaExceptionHandler(name, text, stackTrace);
}

// Runs on the failing thread, so it goes straight to the Java handler and touches neither the
// caches nor the readiness state. A std::exception raised on the way is logged here, so that
// reporting one failure does not cause another.
void SDKAdapter::HandleUnhandledException(const std::exception& exception) {
    try {
        Log::Info("FirebaseCrashLogger.HandleException");
        CallJavaExceptionHandler(ExceptionTypeName(exception), Masked(exception.what()), StackOf(exception));
    } catch (const std::exception& failure) {
        Log::Error(FullText(failure));
    }
}

void SDKAdapter::ReportCrashException(const std::shared_ptr<CrashException>& exception) {
    Sdk::NativeInterface::ReportFirebaseCrashException(exception);
}

void SDKAdapter::CallJavaExceptionHandler(const std::string& name, const std::string& message,
                                          const std::string& stackTrace) {
    // A handle of its own: the crash path must not share the SDK class's.
    const std::shared_ptr<Java::IJavaClass> handler = Java::JavaBridge::Current().FindClass(kJavaExceptionHandler);
    // Passed by position, so this order has to match the parameters of the Java method.
    const std::array<Java::JavaValue, 3> args = {name, message, stackTrace};
    handler->CallStatic("handleException", args);
}

// Puts back every static field of the class. A new field needs a line here too, or its value
// carries over from one test to the next.
void SDKAdapter::ResetForTesting() {
    Engine::Console::LogMessageReceived().Remove(&HandleLog);
    Engine::UnhandledExceptions::ExceptionRaised().Remove(&HandleUnhandledException);
    _sdkInitialized = false;
    _sdkGADeviceId.reset();
    _sdkOaId.reset();
    _sdkGoogleId.reset();
    _cachedLoginInfo = SDKLoginInfo();
    // Drops only the weak reference; a purchase still pending is not completed by this.
    _pendingPay.reset();
    LocalProductInfos.clear();
    _initCrashlyticsCall = false;
    _firebaseInitialized = Readiness::Undecided;
    _cachedCrashlyticsUserId.reset();
    CachedCrashlyticsExceptions.clear();
    CachedMsg.clear();
    CachedCrashlyticsCustomKv.Clear();
    _startWithLocalHasAcceptTermsFlag.reset();
    // Any listener already registered stays with the native side, but with this slot empty it
    // finds no action to run.
    OnAiHelpMessageReceivedCallback.reset();
    _sdkJsonHelper = nullptr;
}

}  // namespace Framework::Extensions
