/*
 * Mirrors its first child and ignores the others; with no child it succeeds, and a finished child
 * is not executed again.
 */
#include "gameplay/behaviour_tree/nodes/Invariant.h"

#include "gameplay/behaviour_tree/nodes/CompositeChildren.h"

namespace Framework::BehaviourTree {

void Invariant::OnExecute() { ExecuteFirstChild(mChilds); }

Node<NodeConfig>::Status Invariant::CheckRunningStatus() {
    return mChilds.empty() ? Status::Success : mChilds.front()->RunningStatus();
}

}  // namespace Framework::BehaviourTree
