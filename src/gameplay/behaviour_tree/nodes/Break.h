#pragma once

#include "gameplay/behaviour_tree/Node.h"
#include "gameplay/behaviour_tree/NodeConfig.h"

namespace Framework::BehaviourTree {

// Stops its own tree when it is entered.
class Break : public Node<NodeConfig> {
protected:
    void OnEnter() override;
    Status CheckRunningStatus() override { return Status::Break; }
};

}  // namespace Framework::BehaviourTree
