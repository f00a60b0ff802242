/*
 * Reads a node record in a fixed order: id, class name, child count, child ids, then whatever the
 * derived class takes in OnParse.
 */
#include "gameplay/behaviour_tree/NodeConfig.h"

#include "framework/io/EndOfStreamException.h"

namespace Framework::BehaviourTree {

bool NodeConfig::Parse(IO::SpanReader& reader) {
    mId = reader.ReadInt32();
    mTypeName.assign(reader.ReadStringView());
    const std::int32_t count = reader.ReadInt32();
    // A count of zero or less leaves the list as it is: absent on a new object, empty on one
    // cleared after holding children.
    if (count > 0) {
        // Checked before the list grows: a count the data cannot hold ends here.
        if (static_cast<std::size_t>(count) > reader.Remaining() / 4) throw IO::EndOfStreamException();
        if (mChilds) mChilds->clear();
        else mChilds.emplace();
        mChilds->reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) mChilds->push_back(reader.ReadInt32());
    }
    return OnParse(reader);
}

bool NodeConfig::OnParse(IO::SpanReader&) { return true; }

void NodeConfig::Clear() {
    if (mChilds) mChilds->clear();
    mTypeName.clear();
    mId = -1;
}

}  // namespace Framework::BehaviourTree
