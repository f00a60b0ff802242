#pragma once

#include "platform/engine/EngineFixture.h"
#include "platform/engine/services/Console.h"
#include "sdk/SdkTypes.h"
#include "sdk/reply/NativeCallBack.h"
#include "support/RecordingLogHelper.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace EngineSdkConverter::SDK::Testing {

// The named replies as the Java side knows them: method, slot, log prefix.
struct NamedReplyCase {
    const char* method;
    TextCallback* slot;
    const char* logPrefix;
};

using CB = NativeCallBack;
inline const std::array<NamedReplyCase, 44> kNamedReplies = {{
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

// Empties what a test left in the receiver's process-wide data: slots,
// handler, proxies and queued actions (run and forgotten).
inline void ClearReceiverStatics(NativeCallBack& receiver) {
    for (const NamedReplyCase& reply : kNamedReplies) *reply.slot = nullptr;
    NativeCallBack::setDeliverResultCallback = nullptr;
    NativeCallBack::callbacks.Clear();
    for (int attempt = 0; attempt < 100; ++attempt) {
        try {
            receiver.Update();
            return;
        } catch (...) {
        }
    }
}

// The lines written to the engine console (the call layer and the reply
// receiver) and then those a recording sink of the framework log received
// (the listener proxies), from where the last take ended. Lines may come
// from the SDK's thread.
class LogReader {
public:
    explicit LogReader(const Framework::Testing::RecordingLogHelper& sink)
        : mSink(sink),
          mConsole(Engine::Console::LogMessageReceived().Subscribe(
              [this](std::string_view condition, std::string_view, Engine::LogType) {
                  std::lock_guard lock(mMutex);
                  mConsoleLines.emplace_back(condition);
              })) {}

    std::vector<std::string> Take() {
        std::vector<std::string> lines;
        {
            std::lock_guard lock(mMutex);
            lines = std::exchange(mConsoleLines, {});
        }
        const auto entries = mSink.Entries();
        for (std::size_t i = mTaken; i < entries.size(); ++i) lines.push_back(entries[i].message);
        mTaken = entries.size();
        return lines;
    }

private:
    const Framework::Testing::RecordingLogHelper& mSink;
    std::size_t mTaken = 0;
    std::mutex mMutex;
    std::vector<std::string> mConsoleLines;
    Framework::Subscription mConsole;
};

// A fresh engine with the receiver's object "NativeCallBack" and the log
// recorded; the receiver's process-wide data is emptied afterwards.
class ReceiverFixture : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterSdkTypes();
        receiver = &Engine::SceneObject::Create("NativeCallBack").AddComponent<NativeCallBack>();
    }
    void TearDown() override {
        ClearReceiverStatics(*receiver);
        EngineFixture::TearDown();
    }

    Framework::Testing::ScopedRecordingLog recording;
    LogReader logLines{recording.Sink()};
    NativeCallBack* receiver = nullptr;
};

}  // namespace EngineSdkConverter::SDK::Testing
