#pragma once

#include "framework/base/Reference.h"
#include "gameplay/behaviour_tree/IBehaviourTreeConfig.h"

#include <cstdint>
#include <span>

namespace Framework::BehaviourTree {

// A tree description read from its binary asset: the root id, then the node
// records, each led by the full name of its configuration class. The node
// configurations come from the reference pool and go back with Clear.
class BehaviourTreeConfig : public IReference, public IBehaviourTreeConfig {
public:
    ~BehaviourTreeConfig() override;

    std::int32_t RootId() const override { return mRootId; }
    const std::optional<NodeConfigTable>& Nodes() const override { return mNodes; }
    void Clear() override;

    // True unless it raises. A negative count leaves the table as it was. A
    // failed parse keeps the records read before the failure; release the
    // configuration to give them back.
    bool Parse(std::span<const std::uint8_t> datas);

private:
    void ReleaseNodes();
    void ParseNode(IO::SpanReader& reader);

    std::optional<NodeConfigTable> mNodes;
    std::int32_t mRootId = 0;
};

}  // namespace Framework::BehaviourTree
