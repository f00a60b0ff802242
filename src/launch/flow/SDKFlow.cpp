/*
 * Initialises the SDK and then moves on to UpdateFlow. Each attempt carries a number, and a reply
 * counts only while its number is still the current one. A failed reply sets _retryInit, and the
 * timer tick then starts the next attempt, so retries go on until one succeeds or the flow is
 * left.
 */
#include "launch/flow/SDKFlow.h"

#include "engine/server/ServerConfig.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/timer/ITimerManager.h"
#include "framework/utility/Text.h"
#include "launch/flow/LaunchFailures.h"
#include "launch/flow/UpdateFlow.h"
#include "launch/update/UpdateEventArgs.h"
#include "platform/engine/services/Console.h"
#include "sdk/adapter/SDKAdapter.h"

namespace Corvel {

using Framework::FrameworkManager;
using Framework::Extensions::SDKAdapter;

void SDKFlow::OnEnter() {
    TrackFlowStart("SDKFlow");
    // An SDK that is already up needs neither a timer nor an attempt.
    if (SDKAdapter::SDKInitialized()) {
        Continue();
        return;
    }
    _retryInit = false;
    RemoveTimer();
    if (auto* timers = FrameworkManager::GetManager<Framework::ITimerManager>()) {
        _secondTickHandle = timers->CreateTimer([this] { SecondTick(); },
                                                Framework::TimeSpan::Create(-1, 1000, 0, Framework::TimerGroup::Update));
    }
    StartInit();
}

void SDKFlow::StartInit() {
    auto config = Flows::ServerConfig::Config();
    config->ResetSDKIndex();
    // Raised before the call, so a reply that arrives during InitSdk already matches.
    const std::int32_t index = ++_callSdkInitIndex;
    const std::string url = config->GetCurrentSDKUrl();
    SDKAdapter::InitSdk(index, url,
                        [this, alive = std::weak_ptr<char>(_alive)](std::int32_t code, std::string_view msg,
                                                                   std::int32_t callIndex) {
                            // Must be tested before anything else: once the flow is destroyed the
                            // weak pointer has expired and the captured this may not be used.
                            if (alive.expired()) return;
                            OnInitReply(code, msg, callIndex);
                        });
}

void SDKFlow::OnInitReply(std::int32_t code, std::string_view msg, std::int32_t callSdkInitIndex) {
    // Drops replies of attempts that were replaced or left behind.
    if (callSdkInitIndex != _callSdkInitIndex) return;
    if (code == 0) {
        // Retires the number just answered: after success on attempt 1 the current number is 2, so
        // a second reply for 1 cannot continue the launch twice.
        _callSdkInitIndex = callSdkInitIndex + 1;
        Continue();
        return;
    }
    Engine::Console::LogError(
        Framework::Utility::Text::Format("InitSDK ret json code:{0}, msg:{1}", code, std::string(msg)));
    LaunchFailures::Report("SDK initialisation", Framework::Utility::Text::Format("code {0}: {1}", code, std::string(msg)));
    // The next tick starts a new attempt under a new number.
    _retryInit = true;
}

void SDKFlow::SecondTick() {
    if (!_retryInit) return;
    _retryInit = false;
    StartInit();
}

void SDKFlow::Continue() {
    if (auto* events = FrameworkManager::GetManager<Framework::Event::IEventManager>()) {
        // Published before the switch, while this flow is still the sender.
        events->PublishNow(this, UpdateEventArgs::CreateSdkInitEnd());
    }
    SwitchFlow<UpdateFlow>();
}

void SDKFlow::RemoveTimer() {
    if (_secondTickHandle == -1) return;
    if (auto* timers = FrameworkManager::GetManager<Framework::ITimerManager>()) timers->RemoveTimer(_secondTickHandle);
    _secondTickHandle = -1;
}

void SDKFlow::OnExit(bool isShutdown) {
    // Makes a reply that is still under way stale, even if the flow object lives on after the
    // exit.
    ++_callSdkInitIndex;
    _retryInit = false;
    RemoveTimer();
    FlowBase::OnExit(isShutdown);
    TrackFlowEnd("SDKFlow");
}

}  // namespace Corvel
