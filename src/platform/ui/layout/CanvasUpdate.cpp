/*
 * Refreshes the root canvases in turn; for a nested one Refresh would do nothing.
 */
#include "platform/ui/layout/CanvasUpdate.h"

#include "platform/engine/Engine.h"
#include "platform/ui/layout/Canvas.h"

namespace Engine::UI {

void ForceUpdateCanvases() {
    for (Canvas* canvas : FindComponents<Canvas>()) {
        if (canvas->IsRootCanvas()) canvas->Refresh();
    }
}

}  // namespace Engine::UI
