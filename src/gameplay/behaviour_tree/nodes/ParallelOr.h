#pragma once

#include "gameplay/behaviour_tree/Node.h"
#include "gameplay/behaviour_tree/NodeConfig.h"

namespace Framework::BehaviourTree {

// Runs every child at once; done when all failed or all succeeded.
class ParallelOr : public Node<NodeConfig> {
protected:
    void OnExecute() override;
    Status CheckRunningStatus() override;
};

}  // namespace Framework::BehaviourTree
