#pragma once

#include "framework/base/Dictionary.h"
#include "framework/collections/views/StackOnlyReadOnlyDictionary.h"
#include "framework/base/Delegate.h"
#include "platform/engine/services/Console.h"
#include "sdk/adapter/SDKLoginInfo.h"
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
#include <vector>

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

// The game's side of the platform SDK: start-up, login and account binding,
// payment and the store's products, analytics and attribution, the crash
// reporter, consent, customer support and the JSON contract. Main thread,
// except the unhandled-exception handler, which runs on the failing thread.
class SDKAdapter {
public:
    using Parameters = std::optional<Collections::StackOnlyReadOnlyDictionary<std::string, std::string>>;
    using Text = std::optional<std::string_view>;
    // (code, message, the caller's call index)
    using InitCallback = std::function<void(std::int32_t code, std::string_view message, std::int32_t callIndex)>;
    using BindCallback = std::function<void(const std::string& userData, std::int32_t code)>;
    using LogoutChannelCallback = std::function<void(const std::string& userData, std::string_view reply)>;
    // (code, message); the message of a success without a result is none.
    using PayCallback = std::function<void(std::int32_t code, const std::optional<std::string>& message)>;

    class Metadata;
    class MetadataBuilder;

    // A purchase's outcome, complete exactly once.
    class IPayHandle {
    public:
        using CompletedHandler = Delegate<void(std::int32_t code, const std::optional<std::string>& message)>;

        virtual ~IPayHandle() = default;
        // Once complete, a new subscriber is called at once and not kept.
        virtual void AddCompleted(CompletedHandler handler) = 0;
        // Takes out the last matching subscriber; nothing once complete.
        virtual void RemoveCompleted(CompletedHandler handler) = 0;
        virtual bool IsComplete() const = 0;
        // -1000 until complete.
        virtual std::int32_t Code() const = 0;
        // "#N/A" until complete.
        virtual const std::optional<std::string>& Message() const = 0;
    };
    class PayHandle;

    // One store product as the SDK lists it.
    struct LocalProductInfo {
        std::string description;
        std::string ourProductId;
        std::string price;
        std::int64_t price_amount_micros = 0;
        std::string price_currency_code;
        std::string productId;
        std::string title;
        std::string type;

        template <class Self, class Visit>
        static void Fields(Self& self, Visit&& visit) {
            visit("description", self.description);
            visit("ourProductId", self.ourProductId);
            visit("price", self.price);
            visit("price_amount_micros", self.price_amount_micros);
            visit("price_currency_code", self.price_currency_code);
            visit("productId", self.productId);
            visit("title", self.title);
            visit("type", self.type);
        }
    };

    SDKAdapter() = delete;

    // The reply records' JSON converters, for the JSON helpers.
    static void RegisterTypes();

    // Start-up. The callback gets `callbackIndex` back unchanged, so that a
    // caller can ignore answers to older calls. Once the SDK has started,
    // later calls answer at once with code 0 and send nothing.
    static void InitSdk(std::int32_t callbackIndex, Text sdkUrl, InitCallback callback);
    // Set by the first init reply that reports success; never cleared.
    static bool SDKInitialized() noexcept { return _sdkInitialized; }
    // Device identifiers, from the device-info reply that follows a start.
    static const std::optional<std::string>& SDKGADeviceId() noexcept { return _sdkGADeviceId; }
    static const std::optional<std::string>& SDKOaId() noexcept { return _sdkOaId; }
    static const std::optional<std::string>& SDKGoogleId() noexcept { return _sdkGoogleId; }

    // Login. A login's code is 0 on success, -1 when the reply has no code,
    // -2 when the code is not an integer, -3 when it has no result, -99 when
    // the login record cannot be read, else the SDK's or the record's code.
    // Types other than ConstStr's Facebook and Google (whole texts, ASCII
    // case ignored) log in as a guest.
    static void SDKLoginByType(std::string_view loginType, SDKLoginCallback callback);
    static void SDKLoginGuest(SDKLoginCallback callback);
    static void SDKLoginFacebook(SDKLoginCallback callback);
    static void SDKLoginGoogle(SDKLoginCallback callback);
    // The latest login's outcome, valid or not; reset by Logout.
    static const SDKLoginInfo& CachedLoginInfo() noexcept { return _cachedLoginInfo; }
    // Nothing without a valid login.
    static void Logout();
    static void BindAccount(std::string_view userId, std::string_view loginType, BindCallback checkCallBack,
                            std::string userData);
    // The callback gets the reply text unread.
    static void LogoutChannel(std::string_view loginType, LogoutChannelCallback checkCallBack, std::string userData);

    // Payment. A client-side 0 is no proof of purchase: goods are granted
    // only after the game server has checked the store's receipt. The
    // handle completes with the SDK's answer: 0 and the reply's "result"
    // text, or the SDK's code (read from the "error" text), or -999 (blank
    // reply), -998 (not an object with "code"), -1001 (a failure without a
    // usable nonzero number). The SDK answers only the latest purchase, so a
    // newer Pay completes a pending older handle at once with -1002.
    static std::shared_ptr<IPayHandle> Pay(Text prodId, Text prodName, std::int32_t prodCount, Text orderId,
                                           Text payType, PayCallback callback = nullptr);
    // Fetches the store's product list; the callback runs after every reply.
    static void InitLocalProductInfo(std::function<void()> callback = nullptr);
    // The live list of the last reply, not a copy.
    static std::vector<LocalProductInfo>& GetLocalProductInfos() noexcept { return LocalProductInfos; }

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
    // Shared, so that a reply arriving after a restart replaced the helper
    // still reads through a live one.
    static void SetJsonHelper(std::shared_ptr<ISDKJsonHelper> sdkJsonHelper) noexcept {
        _sdkJsonHelper = std::move(sdkJsonHelper);
    }
    static ISDKJsonHelper* JsonHelper() noexcept { return _sdkJsonHelper.get(); }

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

    static void RequestDeviceIds();
    static void LoginWithType(std::string_view loginType, SDKLoginCallback callback);

    static inline bool _sdkInitialized = false;
    static inline std::optional<std::string> _sdkGADeviceId;
    static inline std::optional<std::string> _sdkOaId;
    static inline std::optional<std::string> _sdkGoogleId;
    static inline SDKLoginInfo _cachedLoginInfo;
    static inline std::weak_ptr<PayHandle> _pendingPay;
    static inline std::vector<LocalProductInfo> LocalProductInfos;

    static inline bool _initCrashlyticsCall = false;
    static inline Readiness _firebaseInitialized = Readiness::Undecided;
    static inline std::optional<std::string> _cachedCrashlyticsUserId;
    static inline std::deque<std::shared_ptr<CrashException>> CachedCrashlyticsExceptions;
    static inline std::deque<std::string> CachedMsg;
    static inline Dictionary<std::string, std::string> CachedCrashlyticsCustomKv;

    static inline std::optional<bool> _startWithLocalHasAcceptTermsFlag;
    static inline std::weak_ptr<std::function<void()>> OnAiHelpMessageReceivedCallback;
    static inline std::shared_ptr<ISDKJsonHelper> _sdkJsonHelper;
};

}  // namespace Framework::Extensions
