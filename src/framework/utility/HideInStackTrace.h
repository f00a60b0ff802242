#pragma once

#include "framework/utility/Attribute.h"

namespace Framework::Utility {

// Keeps a function or a type out of the stack text. With
// `HideEverythingInside` the lines of every frame called from it go too.
// Attach it with StackFrameHelper::AddAttribute.
class HideInStackTrace : public Attribute {
public:
    explicit HideInStackTrace(bool hideEverythingInside) noexcept
        : HideEverythingInside(hideEverythingInside) {}

    std::string_view TypeName() const override { return "Framework.Utility.HideInStackTrace"; }

    bool HideEverythingInside;
};

}  // namespace Framework::Utility
