#pragma once

#include "framework/base/Dictionary.h"
#include "framework/collections/views/StackOnlyReadOnlyDictionary.h"
#include "platform/engine/services/Console.h"
#include "sdk/contracts/ISDKJsonHelper.h"
#include "sdk/records/crash/FirebaseCrashExceptionTypeBuilder.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Framework::Extensions {

enum class GAEventType : std::int32_t {
    UNKNOWN = 0,
    TRACK = 1,
    GAME = 2,
    COIN = 3,
    LOGIN = 4,
    PAY = 5,
    PUSH = 6,
    PROFILE = 7,
    PREFORMANCE = 8,
    ADBOX = 9,
    SDK = 10,
    ABTEST = 11,
};

enum class GAProfileReportType : std::int32_t {
    UNKNOWN = 0,
    PROFILE_SET = 1,
    PROFILE_SET_ONCE = 2,
    PROFILE_INCREMENT = 3,
    PROFILE_DELETE = 4,
    PROFILE_UNSET = 5,
};

// The game's side of the platform SDK: analytics and attribution, the crash
// reporter, consent, customer support and the JSON contract. Main thread,
// except the unhandled-exception handler, which runs on the failing thread.
class SDKAdapter {
public:
    using Parameters = std::optional<Collections::StackOnlyReadOnlyDictionary<std::string, std::string>>;

    class Metadata;
    class MetadataBuilder;

    SDKAdapter() = delete;

    // Set by the SDK start once the SDK answered its init.
    static bool SDKInitialized() noexcept { return _sdkInitialized; }
    static void SetSDKInitialized(bool initialized) noexcept { _sdkInitialized = initialized; }

    // Analytics and attribution.
    static void GAEventTrack(const std::string& eventName, const Parameters& parameters = std::nullopt);
    static void GAEventTrack(GAEventType eventType, const std::string& eventName,
                             const Parameters& parameters = std::nullopt);
    static void GAProfileTrack(GAProfileReportType reportType, const Parameters& parameters = std::nullopt);
    static void AfTrack(const std::string& eventName, const Parameters& parameters = std::nullopt);
    static void GetAFUid(std::function<void(const std::string& uid)> callback);
    static void SetUserId(std::string_view userId);
    static void SetAfCustomUid(std::string_view customUid);
    static const std::map<GAEventType, std::string>& GAEventType2Str();
    static const std::map<GAProfileReportType, std::string>& GaProfileType2Str();

    // Crash reporter. Writers drop their data while the crash service is not
    // ready, send it when it is, and cache it (at most 64 lines and 64
    // exceptions, oldest dropped) while that is not known yet.
    static void InitCrashlytics();
    static void OnFirebaseInitialized(bool success);
    static void CrashlyticsLog(std::string_view message);
    static void CrashlyticsLogCustomException(const std::exception& exception);
    static void SetCrashlyticsUserId(std::string_view userId);
    static void SetCrashlyticsCustomKeyValue(std::string_view key, std::string_view value);

    // "Exception" and the whole message unless the part before the first
    // colon is a type name (no space; "::" belongs to the name).
    static std::pair<std::string, std::string> SplitExceptionMessage(std::string_view message);

    // Consent, kept in the device preferences.
    static bool LocalHasAcceptTermsFlag();
    static void MarkLocalHasAcceptTermsFlag();
    // Whether consent had been given when the SDK was first started in this
    // process; false until then.
    static bool StartWithLocalHasAcceptTermsFlag() noexcept { return _startWithLocalHasAcceptTermsFlag.value_or(false); }

    // Customer support.
    static void ShowAiHelpPage(std::string_view entranceId, std::optional<std::string_view> showMessage);
    static void SetAiHelpUserInfo(std::string_view userId, std::string_view userName, std::string_view serverId,
                                  std::optional<std::string_view> tag, std::optional<std::string_view> customData);
    static void LogoutAiHelpUser();
    static void FetchAiHelpUnreadMsgCount();
    // The action is held weakly: once its owner is gone, events are ignored.
    static void RegisterAiHelpEventOnMessageArrived(const std::shared_ptr<std::function<void()>>& onMessageArrived);

    // JSON contract.
    static void SetJsonHelper(ISDKJsonHelper* sdkJsonHelper) noexcept { _sdkJsonHelper = sdkJsonHelper; }
    static ISDKJsonHelper* JsonHelper() noexcept { return _sdkJsonHelper; }

    // Back to the state of a fresh process, handlers unsubscribed; for tests.
    static void ResetForTesting();
    // Takes the start-up consent memo as the first SDK start does; for tests.
    static void SetStartWithLocalHasAcceptTermsFlagForTesting(bool value) noexcept {
        _startWithLocalHasAcceptTermsFlag = value;
    }

private:
    using CrashException = EngineSdkConverter::SDK::FirebaseCrashExceptionTypeBuilder::FirebaseCrashExceptionType;
    enum class Readiness : std::uint8_t { Undecided, Ready, NotReady };

    static constexpr std::size_t kMaxCached = 64;

    static void HandleLog(std::string_view condition, std::string_view stackTrace, Engine::LogType type);
    static void HandleUnhandledException(const std::exception& exception);
    static void HandleExceptionLog(const std::string& message, const std::string& stackTrace);
    static void ReportCrashException(const std::shared_ptr<CrashException>& exception);
    static void CallJavaExceptionHandler(const std::string& name, const std::string& message,
                                         const std::string& stackTrace);

    static inline bool _sdkInitialized = false;

    static inline bool _initCrashlyticsCall = false;
    static inline Readiness _firebaseInitialized = Readiness::Undecided;
    static inline std::optional<std::string> _cachedCrashlyticsUserId;
    static inline std::deque<std::shared_ptr<CrashException>> CachedCrashlyticsExceptions;
    static inline std::deque<std::string> CachedMsg;
    static inline Dictionary<std::string, std::string> CachedCrashlyticsCustomKv;

    static inline std::optional<bool> _startWithLocalHasAcceptTermsFlag;
    static inline std::weak_ptr<std::function<void()>> OnAiHelpMessageReceivedCallback;
    static inline ISDKJsonHelper* _sdkJsonHelper = nullptr;
};

}  // namespace Framework::Extensions
