/*
 * Registers the layout groups with their settings, listing the alignment on each concrete type and
 * not on the shared base.
 */
#include "platform/ui/layout/LayoutGroup.h"

#include "platform/engine/scene/Field.h"

namespace Engine::UI {

void LayoutGroup::Register() {
    // Rows and columns have no Register of their own and are covered here; the grid's is a
    // separate call.
    Framework::RegisterType<LayoutGroup, UIBehaviour>("Engine.UI.LayoutGroup");
    Framework::RegisterType<HorizontalLayoutGroup, LayoutGroup>("Engine.UI.HorizontalLayoutGroup")
        .AddField(Field<&HorizontalLayoutGroup::mChildAlignment>("childAlignment"));
    Framework::RegisterType<VerticalLayoutGroup, LayoutGroup>("Engine.UI.VerticalLayoutGroup")
        .AddField(Field<&VerticalLayoutGroup::mChildAlignment>("childAlignment"));
}

void GridLayoutGroup::Register() {
    // The member is protected in the base, so its pointer has to be named through the derived
    // class.
    Framework::RegisterType<GridLayoutGroup, LayoutGroup>("Engine.UI.GridLayoutGroup")
        .AddField(Field<&GridLayoutGroup::mChildAlignment>("childAlignment"))
        .AddField(Field<&GridLayoutGroup::mStartCorner>("startCorner"));
}

}  // namespace Engine::UI
