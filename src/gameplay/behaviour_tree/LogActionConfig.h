/*
 * Adds one string to the common node fields; LogAction copies it in OnInit, so the node does not
 * depend on this object afterwards.
 */
#pragma once

#include "gameplay/behaviour_tree/NodeConfig.h"

#include <string>

namespace Framework::BehaviourTree {

// The text a LogAction node keeps.
class LogActionConfig : public NodeConfig {
public:
    const std::string& Info() const noexcept { return mInfo; }
    void SetInfo(std::string value) { mInfo = std::move(value); }
    bool OnParse(IO::SpanReader& reader) override;

protected:
    std::string mInfo;
};

}  // namespace Framework::BehaviourTree
