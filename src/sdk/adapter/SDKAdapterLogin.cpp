// SDK start-up, the device identifiers, login, logout and account binding.
#include "sdk/adapter/SDKAdapter.h"

#include "framework/base/Exceptions.h"
#include "framework/log/Log.h"
#include "sdk/SecretMask.h"
#include "sdk/adapter/LoginRecords.h"
#include "sdk/adapter/ReplyReading.h"
#include "sdk/operations/NativeInterface.h"
#include "sdk/records/BindEventBuilder.h"
#include "sdk/records/InitEventBuilder.h"
#include "sdk/records/LoginEventBuilder.h"

#include <algorithm>
#include <utility>

namespace Framework::Extensions {

namespace {

namespace Sdk = EngineSdkConverter::SDK;
using namespace ReplyReading;

std::string Masked(std::string_view text) { return Sdk::SecretMask::Mask(text); }

// Folds A to Z alone; other bytes, such as those of UTF-8 letters, must match exactly. The sizes
// are compared first because std::equal reads as many characters from b as a has. "HWGOOGLE"
// equals "hwGoogle".
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Runs at the end of a scope, also when the scope is left by an exception.
template <class F>
class AtExit {
public:
    // The function runs once, since copying is deleted. It is called from a destructor, which is
    // noexcept, so an exception out of it would end the program.
    explicit AtExit(F f) : mF(std::move(f)) {}
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;
    ~AtExit() { mF(); }

private:
    F mF;
};

// Code 0 comes with a valid info; a nonzero code comes with the default, invalid one.
struct LoginOutcome {
    std::int32_t code = 0;
    SDKLoginInfo info;
};

// Success needs two zero codes: the envelope's and the one inside the record that the helper reads
// from the envelope's result. With 0 outside and 7 inside, the outcome is 7 and an invalid login.
LoginOutcome ParseLoginReply(std::string_view text, ISDKJsonHelper* jsonHelper) {
    Log::Info("{0}", Masked(text));
    const Envelope envelope = ReadEnvelope(ParseObject(text));
    if (envelope.code != 0) {
        Log::Error("{0}", Masked(envelope.error));
        return {envelope.code, {}};
    }
    try {
        // Thrown inside the try, so a missing helper ends as -99, just as an unreadable record
        // does.
        if (jsonHelper == nullptr) throw InvalidOperationException("No JSON helper is installed for SDK records.");
        const LoginResult result = jsonHelper->ToObject<LoginRet>(ValueText(envelope.result)).result;
        if (result.code != 0) return {result.code, {}};
        return {0, SDKLoginInfo(result.userId, result.purl, result.authorCode, result.userName)};
    } catch (const std::exception& e) {
        LogReadError(e);
        return {-99, {}};
    }
}

}  // namespace

// Once the SDK runs, a further call answers at once with 0 and empty text and leaves the native
// side alone. A failed start leaves _sdkInitialized false, so InitSdk can be called again.
void SDKAdapter::InitSdk(std::int32_t callbackIndex, Text sdkUrl, InitCallback callback) {
    if (_sdkInitialized) {
        if (callback) callback(0, {}, callbackIndex);
        return;
    }
    if (!_startWithLocalHasAcceptTermsFlag) _startWithLocalHasAcceptTermsFlag = LocalHasAcceptTermsFlag();
    Sdk::InitEventBuilder builder;
    builder.SetServerURL(Owned(sdkUrl));
    // The guard is the reply's first local, so its destructor runs after the branches below have
    // set _sdkInitialized and after callback has returned.
    Sdk::NativeInterface::InitSDK(builder.Build(), [callbackIndex, callback = std::move(callback)](std::string_view text) {
        // The crash reporter learns after every reply whether the SDK runs.
        const AtExit tellReadiness([] { OnFirebaseInitialized(_sdkInitialized); });
        // A blank reply counts as success, and callback then gets empty text instead of the reply.
        if (IsBlank(text)) {
            RequestDeviceIds();
            _sdkInitialized = true;
            if (callback) callback(0, {}, callbackIndex);
            return;
        }
        // Stays -1 when the reply is no JSON object or has no code.
        std::int32_t code = -1;
        if (const auto reply = ParseObject(text); reply && reply->contains("code")) {
            const std::string codeText = MemberText(*reply, "code");
            if (codeText == "0") {
                _sdkInitialized = true;
                RequestDeviceIds();
                code = 0;
            } else {
                // "00" or "-0" did not start the SDK, so it must not answer 0.
                const auto number = ParseInt32(codeText);
                // "7" answers 7, while text that is no 32-bit number answers -2.
                code = number && *number != 0 ? *number : -2;
            }
        }
        if (callback) callback(code, text, callbackIndex);
    });
}

// The identifiers are set when the native reply comes, which InitSdk does not wait for. A reply
// that reports failure or cannot be read is logged and does not reach InitSdk's caller.
void SDKAdapter::RequestDeviceIds() {
    Sdk::NativeInterface::GetDeviceId([](std::string_view text) {
        try {
            Log::Info("ParseAndSetSdkGADeviceId:{0}", Masked(text));
            const nlohmann::json reply = nlohmann::json::parse(text);
            const std::string code = MemberText(reply, "code");
            if (code != "0") {
                Log::Error("Get SDK GADeviceId failed:{0}", code);
                return;
            }
            // The result is itself JSON held as text, hence the second parse.
            const nlohmann::json ids = nlohmann::json::parse(MemberText(reply, "result"));
            if (!ids.is_object()) throw FormatException("The device identifiers are not a JSON object.");
            // An identifier missing from the reply keeps its earlier value.
            if (ids.contains("gaDeviceId")) _sdkGADeviceId = MemberText(ids, "gaDeviceId");
            if (ids.contains("googleId")) _sdkGoogleId = MemberText(ids, "googleId");
            if (ids.contains("oaid")) _sdkOaId = MemberText(ids, "oaid");
        } catch (const std::exception& e) {
            LogReadError(e);
        }
    });
}

// A type that is neither Facebook nor Google, empty text included, logs in as a guest instead of
// failing.
void SDKAdapter::SDKLoginByType(std::string_view loginType, SDKLoginCallback callback) {
    if (EqualsIgnoringAsciiCase(loginType, ConstStr::FACEBOOK)) {
        SDKLoginFacebook(std::move(callback));
    } else if (EqualsIgnoringAsciiCase(loginType, ConstStr::GOOGLE)) {
        SDKLoginGoogle(std::move(callback));
    } else {
        SDKLoginGuest(std::move(callback));
    }
}

void SDKAdapter::SDKLoginGuest(SDKLoginCallback callback) { LoginWithType(ConstStr::GUEST, std::move(callback)); }

void SDKAdapter::SDKLoginFacebook(SDKLoginCallback callback) {
    LoginWithType(ConstStr::FACEBOOK, std::move(callback));
}

void SDKAdapter::SDKLoginGoogle(SDKLoginCallback callback) { LoginWithType(ConstStr::GOOGLE, std::move(callback)); }

void SDKAdapter::LoginWithType(std::string_view loginType, SDKLoginCallback callback) {
    Sdk::LoginEventBuilder builder;
    builder.SetLoginType(std::string(loginType));
    Sdk::NativeInterface::LoginByType(builder.Build(), [callback = std::move(callback)](std::string_view text) {
        // Holds the helper for the whole parse, even if _sdkJsonHelper is replaced meanwhile.
        const std::shared_ptr<ISDKJsonHelper> jsonHelper = _sdkJsonHelper;
        LoginOutcome outcome = ParseLoginReply(text, jsonHelper.get());
        // A failed login overwrites the earlier one with an invalid record. The callback gets a
        // reference to this cache, so it must copy what it wants to keep past a Logout or the next
        // login.
        _cachedLoginInfo = std::move(outcome.info);
        if (callback) callback(outcome.code, _cachedLoginInfo, text);
    });
}

void SDKAdapter::Logout() {
    if (!_cachedLoginInfo.Valid) return;
    // Cleared before the native calls and without waiting for their reply, so a second Logout
    // returns at the test above.
    _cachedLoginInfo = SDKLoginInfo();
    Sdk::NativeInterface::LogoutAIHelp();
    Sdk::NativeInterface::Logout([](std::string_view) {});
}

void SDKAdapter::BindAccount(std::string_view userId, std::string_view loginType, BindCallback checkCallBack,
                             std::string userData) {
    Sdk::BindEventBuilder builder;
    builder.SetLoginType(std::string(loginType)).SetUserId(std::string(userId));
    // The views are copied into strings because the reply may come after the caller's text is
    // gone.
    Sdk::NativeInterface::Bind(builder.Build(), [loginType = std::string(loginType), userData = std::move(userData),
                                                 checkCallBack = std::move(checkCallBack)](std::string_view text) {
        Log::Info("BindAccount({0}, _, {1}), callback:{2}", loginType, userData, Masked(text));
        const Envelope envelope = ReadEnvelope(ParseObject(text));
        if (envelope.code != 0) Log::Error("{0}", Masked(envelope.error));
        if (checkCallBack) checkCallBack(userData, envelope.code);
    });
}

// Hands on the raw reply without reading a code, unlike BindAccount, and leaves _cachedLoginInfo
// as it is.
void SDKAdapter::LogoutChannel(std::string_view loginType, LogoutChannelCallback checkCallBack, std::string userData) {
    Sdk::LoginEventBuilder builder;
    builder.SetLoginType(std::string(loginType));
    Sdk::NativeInterface::LogoutChannel(
        builder.Build(), [loginType = std::string(loginType), userData = std::move(userData),
                          checkCallBack = std::move(checkCallBack)](std::string_view text) {
            Log::Info("LogoutChannel({0}, _, {1}), callback:{2}", loginType, userData, Masked(text));
            if (checkCallBack) checkCallBack(userData, text);
        });
}

}  // namespace Framework::Extensions
