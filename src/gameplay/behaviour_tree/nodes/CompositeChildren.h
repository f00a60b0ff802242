#pragma once

#include "gameplay/behaviour_tree/INode.h"

#include <vector>

namespace Framework::BehaviourTree {

struct ParallelCount {
    int total = 0;
    int done = 0;
    int success = 0;
    int failure = 0;
    int suspended = 0;
};

inline ParallelCount CountParallelChildren(const std::vector<INode*>& childs) {
    ParallelCount count;
    count.total = static_cast<int>(childs.size());
    for (const INode* child : childs) {
        switch (child->RunningStatus()) {
            case RunningStatus::Success: ++count.success; ++count.done; break;
            case RunningStatus::Failure: ++count.failure; ++count.done; break;
            case RunningStatus::Suspended: ++count.suspended; break;
            default: break;
        }
    }
    return count;
}

// Executes every child that is neither done nor waiting: running a
// suspended child again would restart its wait.
inline void ExecuteParallelChildren(const std::vector<INode*>& childs) {
    for (INode* child : childs) {
        const RunningStatus status = child->RunningStatus();
        if (!IsDone(status) && status != RunningStatus::Suspended) child->Execute();
    }
}

// The step of the ordered composites: children in order, skipping those
// done, until one runs, waits or ends with `decisive`.
inline void ExecuteInOrder(const std::vector<INode*>& childs, RunningStatus decisive) {
    for (INode* child : childs) {
        if (IsDone(child->RunningStatus())) continue;
        child->Execute();
        const RunningStatus status = child->RunningStatus();
        if (status == RunningStatus::Running || status == RunningStatus::Suspended || status == decisive) return;
    }
}

// The decorators' step: the first child, unless it is done.
inline void ExecuteFirstChild(const std::vector<INode*>& childs) {
    if (!childs.empty() && !IsDone(childs.front()->RunningStatus())) childs.front()->Execute();
}

}  // namespace Framework::BehaviourTree
