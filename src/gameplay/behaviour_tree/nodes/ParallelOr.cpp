/*
 * Steps its children together and finishes only on a unanimous outcome, judged from the counts of
 * their states.
 */
#include "gameplay/behaviour_tree/nodes/ParallelOr.h"

#include "gameplay/behaviour_tree/nodes/CompositeChildren.h"

namespace Framework::BehaviourTree {

void ParallelOr::OnExecute() { ExecuteParallelChildren(mChilds); }

Node<NodeConfig>::Status ParallelOr::CheckRunningStatus() {
    const ParallelCount count = CountParallelChildren(mChilds);
    // Has to precede the failure test, where 0 == 0 would turn a node without children into a
    // Failure.
    if (count.total == 0) return Status::Success;
    if (count.failure == count.total) return Status::Failure;
    if (count.success == count.total) return Status::Success;
    // A mix of outcomes keeps it running.
    if (count.done < count.total && count.suspended == count.total - count.done) return Status::Suspended;
    return Status::Running;
}

}  // namespace Framework::BehaviourTree
