#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/ui/events/PointerEventData.h"
#include "platform/ui/UIBehaviour.h"

#include <vector>

namespace Engine::UI {

class Canvas;

// Finds the graphics of its canvas under a screen point: only those whose
// nearest canvas is its own, so a nested canvas needs a raycaster of its own.
class PointerRaycaster final : public UIBehaviour {
public:
    void Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& results) const;

    // The enabled raycasters, in the order they were enabled.
    static const std::vector<PointerRaycaster*>& Active();

    static void Register();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine::UI
