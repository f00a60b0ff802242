/*
 * Works through its children in order and stops early on a failure; with no children it succeeds.
 */
#include "gameplay/behaviour_tree/nodes/Sequence.h"

#include "gameplay/behaviour_tree/nodes/CompositeChildren.h"

namespace Framework::BehaviourTree {

void Sequence::OnExecute() { ExecuteInOrder(mChilds, Status::Failure); }

// The first child that neither succeeded nor broke decides: Success, Initialization, Failure gives
// Running, since the second has yet to run.
Node<NodeConfig>::Status Sequence::CheckRunningStatus() {
    if (mChilds.empty()) return Status::Success;
    for (INode* child : mChilds) {
        switch (child->RunningStatus()) {
            case Status::Initialization:
            case Status::Running: return Status::Running;
            case Status::Suspended: return Status::Suspended;
            case Status::Failure: return Status::Failure;
            case Status::Success:
            case Status::Break: break;
        }
    }
    return Status::Success;
}

}  // namespace Framework::BehaviourTree
