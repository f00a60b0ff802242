#pragma once

#include "gameplay/behaviour_tree/Node.h"
#include "gameplay/behaviour_tree/NodeConfig.h"

namespace Framework::BehaviourTree {

// Runs its first child and reports its status unchanged.
class Invariant : public Node<NodeConfig> {
protected:
    void OnExecute() override;
    Status CheckRunningStatus() override;
};

}  // namespace Framework::BehaviourTree
