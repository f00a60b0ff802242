/*
 * Tries its children in order until one succeeds; with no children it succeeds too.
 */
#include "gameplay/behaviour_tree/nodes/Selector.h"

#include "gameplay/behaviour_tree/nodes/CompositeChildren.h"

namespace Framework::BehaviourTree {

void Selector::OnExecute() { ExecuteInOrder(mChilds, Status::Success); }

// The first child that neither failed nor broke decides: Failure, Suspended, Initialization gives
// Suspended. A child not yet reached counts as running.
Node<NodeConfig>::Status Selector::CheckRunningStatus() {
    if (mChilds.empty()) return Status::Success;
    for (INode* child : mChilds) {
        switch (child->RunningStatus()) {
            case Status::Initialization:
            case Status::Running: return Status::Running;
            case Status::Suspended: return Status::Suspended;
            case Status::Success: return Status::Success;
            case Status::Failure:
            case Status::Break: break;
        }
    }
    return Status::Failure;
}

}  // namespace Framework::BehaviourTree
