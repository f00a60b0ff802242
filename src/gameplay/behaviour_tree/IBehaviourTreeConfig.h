#pragma once

#include "framework/base/Dictionary.h"
#include "gameplay/behaviour_tree/INodeConfig.h"

#include <cstdint>
#include <optional>

namespace Framework::BehaviourTree {

using NodeConfigTable = Dictionary<std::int32_t, INodeConfig*>;

// A parsed tree description, shared by every tree built from it. The table
// is absent until a parse reads a count of zero or more.
class IBehaviourTreeConfig {
public:
    virtual ~IBehaviourTreeConfig() = default;

    virtual std::int32_t RootId() const = 0;
    virtual const std::optional<NodeConfigTable>& Nodes() const = 0;
};

}  // namespace Framework::BehaviourTree
