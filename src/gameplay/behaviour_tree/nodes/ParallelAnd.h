#pragma once

#include "gameplay/behaviour_tree/Node.h"
#include "gameplay/behaviour_tree/NodeConfig.h"

namespace Framework::BehaviourTree {

// Runs every child at once; succeeds when all are done and none failed.
class ParallelAnd : public Node<NodeConfig> {
protected:
    void OnExecute() override;
    Status CheckRunningStatus() override;
};

}  // namespace Framework::BehaviourTree
