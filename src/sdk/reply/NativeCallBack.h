#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/StringMap.h"
#include "platform/java/JavaProxy.h"
#include "sdk/SDKBehaviour.h"
#include "sdk/SdkCallbacks.h"
#include "sdk/reply/GuardedCallback.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace EngineSdkConverter::SDK {

// The receiver of the SDK's replies, the component of the object
// "NativeCallBack". Its data is static, one set per process.
//
// The Java side reaches it by name: each of the 44 named replies (text
// methods of this type, delivered by the engine on the main thread) logs
// its text with secrets masked and hands the original to its slot, which
// keeps its callback; the generic reply "onNativeCallback" ("<method>;<data>")
// answers the one-shot callback Put under the method once. Listener proxies
// called on Java threads Enqueue their work, which Update runs on the main
// thread every frame.
//
// Slots, the one-shot map and `callbacks` belong to the main thread;
// setDeliverResultCallback and the queue may be used from any thread.
class NativeCallBack : public SDKBehaviour {
public:
    using Action = std::function<void()>;

    // Named reply slots, one per reply group.
    static inline TextCallback initResultCallback;
    static inline TextCallback silentLoginResultCallback;
    static inline TextCallback loginResultCallback;
    static inline TextCallback sendCodeResultCallback;
    static inline TextCallback logoutResultCallback;
    static inline TextCallback logoutChannelResultCallback;
    static inline TextCallback autoLogoutResultCallback;
    static inline TextCallback exitGameResultCallback;
    static inline TextCallback chargeResultCallback;
    static inline TextCallback payResultCallback;
    static inline TextCallback getLocalProductInfoCallback;
    static inline TextCallback onPushResultReceiveCallback;
    static inline TextCallback onPushResultClickCallback;
    static inline TextCallback getAFDeviceIdCallback;
    static inline TextCallback checkResultCallback;
    // Shared by onGetSnsInfoFail, onCheckSnsInfoFail, onBindSnsInfoFail and onBindSucc.
    static inline TextCallback bindCallback;
    static inline TextCallback canBindListResultCallback;
    static inline TextCallback alreadyBindListResultCallback;
    static inline TextCallback userBindListResultCallback;
    static inline TextCallback setServerLanguageResultCallback;
    static inline TextCallback getDeviceIdResultCallback;
    static inline TextCallback liveDetectResultCallback;
    static inline TextCallback requestWXAuthorizeResultCallback;
    static inline TextCallback getWXAuthInfoResultCallback;
    static inline TextCallback getYiDunCaptchaResultCallback;
    static inline TextCallback getAPIVersionResultCallback;
    static inline TextCallback hasGeneratedGuestResultCallback;
    static inline TextCallback setPrivacyResultCallback;
    static inline TextCallback shareResultCallback;
    static inline TextCallback getShareInfoCallback;
    static inline TextCallback getIconInfoCallback;
    static inline TextCallback getNewIconInfoCallback;
    static inline TextCallback setWxUserInfoCallback;
    static inline TextCallback resetUserInfoResultCallback;
    static inline TextCallback getUserInfoResultCallback;
    static inline TextCallback getLiveInfoResultCallback;
    static inline TextCallback setConfigResultCallback;
    static inline TextCallback isWxInstalledResultCallback;
    static inline TextCallback setCertificationListenerCallback;
    static inline TextCallback certificationResultCallback;
    static inline TextCallback reCertificationResultCallback;

    // The local-delivery handler, called on the SDK's thread.
    static inline GuardedCallback<DeliverResultCallback> setDeliverResultCallback;

    // The latest listener proxy of each registering operation, by its Java
    // method name, kept here so that Java's calls keep reaching it.
    static inline Framework::Dictionary<std::string, std::shared_ptr<Java::JavaProxy>> callbacks;

    // The generic reply. ArgumentOutOfRangeException for a text without a
    // semicolon (nothing answered); an exception of the callback leaves its
    // entry in place.
    void onNativeCallback(std::string_view result);

    // Stores or replaces the one-shot callback of `key`.
    static void Put(std::string key, TextCallback action);
    // Queues an action for the main thread; none is ignored. Any thread.
    static void Enqueue(Action action);

    // The text before, and after, the first semicolon (views into `result`).
    // ArgumentOutOfRangeException when it has none.
    static std::string_view getMethodFromResult(std::string_view result);
    static std::string_view getDataFromResult(std::string_view result);

    // The drain, each frame: runs the queued actions until the queue is
    // found empty, so actions queued meanwhile run in the same frame. Actions
    // run outside the lock; when one throws, those not yet run stay first in
    // the queue for the next frame and the exception goes on to the engine.
    void Update() override;

    // Registers the type with the reply methods as its only text methods;
    // once.
    static void RegisterType();

protected:
    void Awake() override;

private:
    // One-shot entries are compared by address, so that a callback that Puts
    // its own key again keeps the new registration.
    using OneShot = std::shared_ptr<const TextCallback>;

    static inline Framework::StringMap<OneShot> actionMap;
    static inline std::mutex _actionsLock;
    static inline std::deque<Action> _actions;  // guarded by _actionsLock
    static inline std::deque<Action> _spare;    // main thread
};

}  // namespace EngineSdkConverter::SDK
