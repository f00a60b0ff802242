/*
 * Gives every child that can proceed a step, then derives its own status from the counts of their
 * states.
 */
#include "gameplay/behaviour_tree/nodes/ParallelAnd.h"

#include "gameplay/behaviour_tree/nodes/CompositeChildren.h"

namespace Framework::BehaviourTree {

void ParallelAnd::OnExecute() { ExecuteParallelChildren(mChilds); }

Node<NodeConfig>::Status ParallelAnd::CheckRunningStatus() {
    const ParallelCount count = CountParallelChildren(mChilds);
    if (count.total == 0) return Status::Success;
    if (count.done == count.total) return count.failure > 0 ? Status::Failure : Status::Success;
    // Suspended only if all unfinished children wait: with 3 children and 1 done, 2 waiting
    // suspend it, 1 waiting leaves it running.
    return count.suspended == count.total - count.done ? Status::Suspended : Status::Running;
}

}  // namespace Framework::BehaviourTree
