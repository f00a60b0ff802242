#pragma once

#include "framework/flow/FlowBase.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Corvel {

// Starts the platform SDK with the current SDK server and moves on to the
// content update once the SDK reports success. A failed start is tried
// again on the next tick of the flow's 1000 ms timer, each attempt with a
// fresh call number so that replies to older attempts are ignored.
class SDKFlow : public Framework::Flow::FlowBase {
protected:
    void OnEnter() override;
    void OnExit(bool isShutdown) override;

private:
    void StartInit();
    void OnInitReply(std::int32_t code, std::string_view msg, std::int32_t callSdkInitIndex);
    void SecondTick();
    void Continue();
    void RemoveTimer();

    std::int32_t _callSdkInitIndex = 0;
    int _secondTickHandle = -1;
    bool _retryInit = false;
    // Replies may come after the flow is gone (a restart drops the flows).
    std::shared_ptr<char> _alive = std::make_shared<char>();
};

}  // namespace Corvel
