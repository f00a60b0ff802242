#pragma once

#include "framework/io/SpanReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Framework::BehaviourTree {

// The configuration of one node of a tree: which node class to make and
// which nodes are its children. Absent children and an empty list differ.
class INodeConfig {
public:
    virtual ~INodeConfig() = default;

    virtual std::int32_t Id() const = 0;
    virtual void SetId(std::int32_t value) = 0;
    virtual const std::string& TypeName() const = 0;
    virtual void SetTypeName(std::string value) = 0;
    virtual const std::optional<std::vector<std::int32_t>>& Childs() const = 0;
    virtual void SetChilds(std::optional<std::vector<std::int32_t>> value) = 0;
    // Reads one record after its configuration class name.
    virtual bool Parse(IO::SpanReader& reader) = 0;
};

}  // namespace Framework::BehaviourTree
