#pragma once

#include "framework/flow/FlowBase.h"

namespace Corvel {

// The first launch flow: English as the language, the update screen bound,
// then the manifest request.
class InitFlow : public Framework::Flow::FlowBase {
protected:
    void OnEnter() override;
    void OnExit(bool isShutdown) override;
};

}  // namespace Corvel
