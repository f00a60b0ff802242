/*
 * Reads the wait time as one float after the common fields.
 */
#include "gameplay/behaviour_tree/WaitConfig.h"

namespace Framework::BehaviourTree {

bool WaitConfig::OnParse(IO::SpanReader& reader) {
    mWaitTime = reader.ReadSingle();
    return true;
}

}  // namespace Framework::BehaviourTree
