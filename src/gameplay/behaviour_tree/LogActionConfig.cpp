/*
 * Reads a single string as the part of the record after the common fields.
 */
#include "gameplay/behaviour_tree/LogActionConfig.h"

namespace Framework::BehaviourTree {

bool LogActionConfig::OnParse(IO::SpanReader& reader) {
    mInfo.assign(reader.ReadStringView());
    return true;
}

}  // namespace Framework::BehaviourTree
