#pragma once

#include "framework/base/Type.h"
#include "framework/utility/Attribute.h"

#include <string>
#include <string_view>

namespace Framework::BehaviourTree {

// Describes an authored property of a node configuration for tools. The
// getter `Type` hides the class name inside this class, hence the
// qualified spelling.
class NodePropertyAttribute : public Attribute {
public:
    NodePropertyAttribute(std::string display, const ::Framework::Type* type, bool isArray)
        : mDisplay(std::move(display)), mType(type), mIsArray(isArray) {}

    std::string_view TypeName() const override { return "Framework.BehaviourTree.NodePropertyAttribute"; }

    const std::string& Display() const noexcept { return mDisplay; }
    const ::Framework::Type* Type() const noexcept { return mType; }
    bool IsArray() const noexcept { return mIsArray; }

private:
    std::string mDisplay;
    const ::Framework::Type* mType;
    bool mIsArray;
};

}  // namespace Framework::BehaviourTree
