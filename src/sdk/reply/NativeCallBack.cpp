/*
 * Routes replies from the SDK to C++ callbacks. Named replies go through a table from method name
 * to a lasting slot; the generic reply is split at its first semicolon and looked up in the
 * one-shot map. Work from other threads enters a locked queue that Update empties. RegisterType
 * has to run before the engine can deliver a reply by name, and callbacks get the original text
 * while the log gets a masked one.
 */
#include "sdk/reply/NativeCallBack.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "platform/engine/services/Console.h"
#include "sdk/SecretMask.h"

#include <array>
#include <deque>
#include <iterator>
#include <mutex>

namespace EngineSdkConverter::SDK {

namespace {

using CB = NativeCallBack;

// One row of the reply table. It points at the slot and not at a callback, so the callback in
// place when the reply arrives is the one called.
struct NamedReply {
    std::string_view method;
    TextCallback* slot;
    std::string_view logPrefix;
};

// Keep the size equal to the number of rows: with too few rows the rest are zero-filled, and their
// null slot would be dereferenced on delivery. The log prefix is written out per row and is not
// derived from the name: CheckResult logs as "checkResult".
const std::array<NamedReply, 44> kNamedReplies = {{
    {"InitResult", &CB::initResultCallback, "InitResult------>in! result="},
    {"SilentLoginResult", &CB::silentLoginResultCallback, "SilentLoginResult------>in! result="},
    {"LoginResult", &CB::loginResultCallback, "LoginResult------>in! result="},
    {"SendCodeResult", &CB::sendCodeResultCallback, "SendCodeResult------>in! result="},
    {"LogoutResult", &CB::logoutResultCallback, "LogoutResult------>in! result="},
    {"LogoutChannelResult", &CB::logoutChannelResultCallback, "LogoutChannelResult------>in! result="},
    {"AutoLogoutResult", &CB::autoLogoutResultCallback, "AutoLogoutResult------>in! result="},
    {"ExitGameResult", &CB::exitGameResultCallback, "ExitGameResult------>in! result="},
    {"ChargeResult", &CB::chargeResultCallback, "ChargeResult------>in! result="},
    {"PayResult", &CB::payResultCallback, "PayResult------>in! result="},
    {"GetLocalProductInfoResult", &CB::getLocalProductInfoCallback, "GetLocalProductInfoResult------>in! result="},
    {"onPushResultReceive", &CB::onPushResultReceiveCallback, "onPushResultReceive------>in! result="},
    {"onPushResultClick", &CB::onPushResultClickCallback, "onPushResultClick------>in! result="},
    {"GetAFDeviceId", &CB::getAFDeviceIdCallback, "GetAFDeviceId------>in! result="},
    {"CheckResult", &CB::checkResultCallback, "checkResult------>in! result="},
    {"onGetSnsInfoFail", &CB::bindCallback, "onGetSnsInfoFail------>in! result="},
    {"onCheckSnsInfoFail", &CB::bindCallback, "onCheckSnsInfoFail------>in! result="},
    {"onBindSnsInfoFail", &CB::bindCallback, "onBindSnsInfoFail------>in! result="},
    {"onBindSucc", &CB::bindCallback, "onBindSucc------>in! result="},
    {"CanBindListResult", &CB::canBindListResultCallback, "CanBindListResult------>in! result="},
    {"AlreadyBindListResult", &CB::alreadyBindListResultCallback, "AlreadyBindListResult------>in! result="},
    {"UserBindListResult", &CB::userBindListResultCallback, "UserBindListResult------>in! result="},
    {"SetServerLanguageResult", &CB::setServerLanguageResultCallback, "SetServerLanguageResult------>in! result="},
    {"GetDeviceIdResult", &CB::getDeviceIdResultCallback, "GetDeviceIdResult------>in! result="},
    {"LiveDetectResult", &CB::liveDetectResultCallback, "LiveDetectResult------>in! result="},
    {"RequestWXAuthorizeResult", &CB::requestWXAuthorizeResultCallback, "RequestWXAuthorizeResult------>in! result="},
    {"GetWXAuthInfoResult", &CB::getWXAuthInfoResultCallback, "GetWXAuthInfoResult------>in! result="},
    {"GetYiDunCaptchaResult", &CB::getYiDunCaptchaResultCallback, "GetYiDunCaptchaResult------>in! result="},
    {"GetAPIVersionResult", &CB::getAPIVersionResultCallback, "GetAPIVersionResult------>in! result="},
    {"HasGeneratedGuestResult", &CB::hasGeneratedGuestResultCallback, "HasGeneratedGuestResult------>in! result="},
    {"SetPrivacyResult", &CB::setPrivacyResultCallback, "SetPrivacyResult------>in! result="},
    {"ShareResult", &CB::shareResultCallback, "ShareResult------>in! result="},
    {"GetShareInfoResult", &CB::getShareInfoCallback, "GetShareInfoResult------>in! result="},
    {"GetIconInfoResult", &CB::getIconInfoCallback, "GetIconInfoResult------>in! result="},
    {"GetNewIconInfoResult", &CB::getNewIconInfoCallback, "GetNewIconInfoResult------>in! result="},
    {"SetWxInfoResult", &CB::setWxUserInfoCallback, "SetWxInfoResult------>in! result="},
    {"ResetUserInfoResult", &CB::resetUserInfoResultCallback, "ResetUserInfoResult------>in! result="},
    {"GetUserInfoResult", &CB::getUserInfoResultCallback, "GetUserInfoResult------>in! result="},
    {"GetLiveInfoResult", &CB::getLiveInfoResultCallback, "GetLiveInfoResult------>in! result="},
    {"SetConfigResult", &CB::setConfigResultCallback, "SetConfigResult------>in! result="},
    {"IsWxInstalledResult", &CB::isWxInstalledResultCallback, "IsWxInstalledResult------>in! result="},
    {"SetCertificationListener", &CB::setCertificationListenerCallback, "SetCertificationListener------>in! result="},
    {"CertificationResult", &CB::certificationResultCallback, "CertificationResult------>in! result="},
    {"ReCertificationResult", &CB::reCertificationResultCallback, "ReCertificationResult------>in! result="},
}};

constexpr std::string_view kGenericReplyPrefix = "onNativeCallback------>in! result=";

// The method name stays readable; the data may carry a login record.
std::string MaskedGenericReply(std::string_view result) {
    // For "Login;abc" the semicolon is at 5, so the first 6 characters, "Login;", stay as they are
    // and only "abc" is masked. Without a semicolon the whole text is masked.
    const std::size_t semicolon = result.find(';');
    if (semicolon == std::string_view::npos) return SecretMask::Mask(result);
    std::string shown(result.substr(0, semicolon + 1));
    shown += SecretMask::Mask(result.substr(semicolon + 1));
    return shown;
}

// With no callback set, the reply is logged and dropped. The slot is not cleared, so the next
// reply reaches the same callback.
void DeliverNamedReply(const NamedReply& reply, std::string_view result) {
    Engine::Console::Log(std::string(reply.logPrefix) + SecretMask::Mask(result));
    // A copy, so that a callback may replace its own slot.
    const TextCallback callback = *reply.slot;
    if (callback) callback(result);
}

// Both halves of a reply are cut at this position, so they agree on it even when the data contains
// more semicolons.
std::size_t SemicolonOf(std::string_view result) {
    const std::size_t semicolon = result.find(';');
    if (semicolon == std::string_view::npos) {
        throw Framework::ArgumentOutOfRangeException("The generic reply has no ';' between method and data.");
    }
    return semicolon;
}

}  // namespace

void NativeCallBack::onNativeCallback(std::string_view result) {
    // Logged before the split, so a reply that is then rejected for its missing semicolon still
    // shows in the log.
    Engine::Console::Log(std::string(kGenericReplyPrefix) + MaskedGenericReply(result));
    const std::string_view method = getMethodFromResult(result);
    const std::string_view data = getDataFromResult(result);
    const auto entry = actionMap.find(method);
    // A method nobody waits for is not an error.
    if (entry == actionMap.end()) return;
    // Shares ownership of the callback, so it survives even if it replaces or removes its own
    // entry while running.
    const OneShot running = entry->second;
    if (*running) (*running)(data);
    // The callback may have added or removed entries: look the key up again.
    const auto after = actionMap.find(method);
    // Erases only the entry that just ran. If the callback Put the same key again, the map holds a
    // different pointer and the new entry stays. An empty callback is erased too, without having
    // been called.
    if (after != actionMap.end() && after->second == running) actionMap.erase(after);
}

void NativeCallBack::Put(std::string key, TextCallback action) {
    // Allocates a new object each time, even for an equal callback; onNativeCallback relies on
    // that to tell a new registration from the one it is running.
    actionMap.insert_or_assign(std::move(key), std::make_shared<const TextCallback>(std::move(action)));
}

void NativeCallBack::Enqueue(Action action) {
    if (!action) return;
    // The lock covers only the insertion; the action itself runs later, in Update.
    std::lock_guard lock(_actionsLock);
    _actions.push_back(std::move(action));
}

std::string_view NativeCallBack::getMethodFromResult(std::string_view result) {
    return result.substr(0, SemicolonOf(result));
}

std::string_view NativeCallBack::getDataFromResult(std::string_view result) {
    // Only the first semicolon separates: "a;b;c" gives "b;c" here and "a" as the method. With
    // nothing after it the result is empty.
    return result.substr(SemicolonOf(result) + 1);
}

// Takes the whole queue in one swap and runs it without the lock, so an action may call Enqueue
// without deadlock. Those additions form the next batch of the same call. An action that always
// queues another would therefore keep this loop from ending.
void NativeCallBack::Update() {
    for (;;) {
        {
            std::lock_guard lock(_actionsLock);
            if (_actions.empty()) return;
            // The queue goes on in the storage of an earlier drain.
            _actions.swap(_spare);
        }
        // Local, so that when an action throws, it and those already run are destroyed with the
        // batch and are not run again.
        std::deque<Action> batch = std::move(_spare);
        // Declared outside the try, since the handler needs to know which action failed.
        std::size_t next = 0;
        try {
            for (; next < batch.size(); ++next) batch[next]();
        } catch (...) {
            std::lock_guard lock(_actionsLock);
            // Puts the remaining actions ahead of those queued meanwhile, which keeps the order.
            // If the third of five throws, next is 2 and insertion starts at index 3, so the last
            // two return to the queue and the failing one is dropped.
            _actions.insert(_actions.begin(),
                            std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(next) + 1),
                            std::make_move_iterator(batch.end()));
            throw;
        }
        // The batch must be empty before it becomes the spare: the next swap makes the spare the
        // live queue, and finished actions left in it would run a second time.
        batch.clear();
        _spare = std::move(batch);
    }
}

void NativeCallBack::RegisterType() {
    static std::once_flag once;
    // Concurrent callers wait here until the registration is done; if it throws, a later call
    // tries again.
    std::call_once(once, [] {
        Framework::Type& type =
            Framework::RegisterType<NativeCallBack, SDKBehaviour>("EngineSdkConverter.SDK.NativeCallBack");
        // The handlers capture a reference to their row, which stays valid because the table has
        // static storage.
        for (const NamedReply& reply : kNamedReplies) {
            type.AddTextMethod(std::string(reply.method),
                               [&reply](Framework::Object&, std::string_view text) { DeliverNamedReply(reply, text); });
        }
        // Unlike the named replies, this one needs the component itself, since onNativeCallback is
        // a member function.
        type.AddTextMethod("onNativeCallback", [](Framework::Object& self, std::string_view text) {
            static_cast<NativeCallBack&>(self).onNativeCallback(text);
        });
    });
}

// Replies are addressed to this component's object, so it has to outlive the scene it was created
// in.
void NativeCallBack::Awake() { SceneObject().KeepAcrossSceneLoads(); }

}  // namespace EngineSdkConverter::SDK
