#pragma once

#include "gameplay/behaviour_tree/Node.h"
#include "gameplay/behaviour_tree/NodeConfig.h"

namespace Framework::BehaviourTree {

// Runs its children in order until one fails or waits.
class Sequence : public Node<NodeConfig> {
protected:
    void OnExecute() override;
    Status CheckRunningStatus() override;
};

}  // namespace Framework::BehaviourTree
