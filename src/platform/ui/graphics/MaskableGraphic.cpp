/*
 * Registers the maskable graphic type under Graphic, with its maskable flag as its one added
 * field.
 */
#include "platform/ui/graphics/MaskableGraphic.h"

#include "platform/engine/scene/Field.h"

namespace Engine::UI {

void MaskableGraphic::Register() {
    Framework::RegisterType<MaskableGraphic, Graphic>("Engine.UI.MaskableGraphic")
        .AddField(Field<&MaskableGraphic::mMaskable>("maskable"));
}

}  // namespace Engine::UI
