/*
 * Swaps Success and Failure of its first child and ignores the others; while that child is
 * unfinished the node stays running or suspended.
 */
#include "gameplay/behaviour_tree/nodes/Inverter.h"

#include "gameplay/behaviour_tree/nodes/CompositeChildren.h"

namespace Framework::BehaviourTree {

void Inverter::OnExecute() { ExecuteFirstChild(mChilds); }

Node<NodeConfig>::Status Inverter::CheckRunningStatus() {
    if (mChilds.empty()) return Status::Success;
    switch (mChilds.front()->RunningStatus()) {
        case Status::Initialization:
        case Status::Running: return Status::Running;
        case Status::Suspended: return Status::Suspended;
        case Status::Success: return Status::Failure;
        // A stopped child counts as a failed one, so the node ends with Success.
        case Status::Failure:
        case Status::Break: return Status::Success;
    }
    return Status::Running;
}

}  // namespace Framework::BehaviourTree
