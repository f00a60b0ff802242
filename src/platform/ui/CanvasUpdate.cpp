/*
 * Refreshes each root canvas the search finds; canvases nested in others are passed over.
 */
#include "platform/ui/CanvasUpdate.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"

namespace Engine::UI {

void ForceUpdateCanvases() {
    for (Canvas* canvas : FindComponents<Canvas>()) {
        if (canvas->IsRootCanvas()) canvas->Refresh();
    }
}

}  // namespace Engine::UI
