#pragma once

#include "platform/ui/layout/TextAnchor.h"
#include "platform/ui/UIBehaviour.h"

#include <cstdint>

namespace Engine::UI {

// Places its children inside its rectangle; only the settings are modelled,
// nothing lays the children out.
class LayoutGroup : public UIBehaviour {
public:
    TextAnchor ChildAlignment() const noexcept { return mChildAlignment; }
    void SetChildAlignment(TextAnchor value) noexcept { mChildAlignment = value; }

    static void Register();

protected:
    LayoutGroup() = default;

    TextAnchor mChildAlignment = TextAnchor::UpperLeft;
};

// Children in one row.
class HorizontalLayoutGroup final : public LayoutGroup {};
// Children in one column.
class VerticalLayoutGroup final : public LayoutGroup {};

// Children in a grid filled from one corner.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Corner : std::int32_t { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };

    Corner StartCorner() const noexcept { return mStartCorner; }
    void SetStartCorner(Corner value) noexcept { mStartCorner = value; }

    static void Register();

private:
    Corner mStartCorner = Corner::UpperLeft;
};

}  // namespace Engine::UI
