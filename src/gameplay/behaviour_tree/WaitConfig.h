#pragma once

#include "gameplay/behaviour_tree/NodeConfig.h"

namespace Framework::BehaviourTree {

// A Wait node's time, in milliseconds of scaled game time.
class WaitConfig : public NodeConfig {
public:
    float WaitTime() const noexcept { return mWaitTime; }
    void SetWaitTime(float value) noexcept { mWaitTime = value; }
    bool OnParse(IO::SpanReader& reader) override;

protected:
    float mWaitTime = 0;
};

}  // namespace Framework::BehaviourTree
