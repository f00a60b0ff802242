#pragma once

namespace Engine::UI {

// Brings every rectangle up to date now: each root canvas places and sizes
// itself again (the rectangles below it follow from their anchors).
void ForceUpdateCanvases();

}  // namespace Engine::UI
