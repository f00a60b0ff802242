#pragma once

#include <any>
#include <cstdint>
#include <string>

namespace Framework::BehaviourTree {

class IBehaviourTree {
public:
    virtual ~IBehaviourTree() = default;

    virtual std::int32_t Id() const = 0;
    virtual const std::string& Name() const = 0;
    // Opaque values for node code; the tree never reads them.
    virtual const std::any& Owner() const = 0;
    virtual const std::any& Context() const = 0;
    // Runs the tree from a reset; false when it has no root or is running.
    virtual bool Play() = 0;
    virtual void Stop() = 0;
};

}  // namespace Framework::BehaviourTree
