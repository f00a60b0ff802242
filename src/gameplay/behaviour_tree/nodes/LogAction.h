#pragma once

#include "gameplay/behaviour_tree/LogActionConfig.h"
#include "gameplay/behaviour_tree/Node.h"

#include <string>

namespace Framework::BehaviourTree {

// Keeps the text of its configuration and succeeds at once.
class LogAction : public Action<LogActionConfig> {
public:
    const std::string& Info() const noexcept { return mInfo; }

protected:
    void OnInit(LogActionConfig* config) override {
        if (config != nullptr) mInfo.assign(config->Info());
    }
    Status CheckRunningStatus() override { return Status::Success; }

    std::string mInfo;
};

}  // namespace Framework::BehaviourTree
