/*
 * Entering the node stops its tree; without one, only its own status becomes Break.
 */
#include "gameplay/behaviour_tree/nodes/Break.h"

#include "gameplay/behaviour_tree/IBehaviourTree.h"

namespace Framework::BehaviourTree {

void Break::OnEnter() {
    if (mBehaviourTree != nullptr) mBehaviourTree->Stop();
}

}  // namespace Framework::BehaviourTree
