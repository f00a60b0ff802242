/*
 * Finds the graphics of one canvas under a screen point by walking its whole root canvas, parents
 * before children. Enabled raycasters sit in one shared list, in the order they were enabled. Hits
 * are appended in draw order, back to front, and ranking them is left to the caller.
 */
#include "platform/ui/events/PointerRaycaster.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/ui/layout/Canvas.h"
#include "platform/ui/graphics/Graphic.h"

#include <algorithm>

namespace Engine::UI {

namespace {
std::vector<PointerRaycaster*>& Registry() {
    static std::vector<PointerRaycaster*> raycasters;
    return raycasters;
}

struct Walk {
    const Canvas& canvas;
    const Vector2& point;
    Engine::Camera* camera;
    std::vector<RaycastResult>& results;
    int drawn = 0;

    // `nearest` is the canvas the object's graphics belong to, carried down
    // instead of searched for each graphic.
    void Visit(const Transform& transform, const Canvas* nearest) {
        const SceneObject& object = transform.GetSceneObject();
        // An enabled nested canvas takes over its subtree; a disabled one leaves its graphics with
        // the canvas above.
        if (auto* own = object.GetComponent<Canvas>(); own && own->Enabled()) nearest = own;
        if (Graphic* graphic = object.GetComponent<Graphic>()) {
            // Counted before the canvas test, so other canvases' graphics use up numbers too. If A
            // and C belong to this canvas and B, drawn between them, to a nested one, C gets 2 and
            // compares correctly with the 1 that B gets from its own raycaster.
            const int depth = drawn++;
            if (nearest == &canvas && graphic->Raycast(point, camera, nearest)) {
                RaycastResult hit;
                hit.gameObject = &graphic->GetSceneObject();
                hit.graphic = graphic;
                // A canvas without a world camera counts as an overlay.
                hit.overlay = camera == nullptr;
                hit.cameraDepth = camera ? camera->Depth() : 0;
                hit.sortingOrder = canvas.SortingOrder();
                hit.depth = depth;
                results.push_back(hit);
            }
        }
        for (std::size_t i = 0; i < transform.ChildCount(); ++i) Visit(transform.GetChild(i), nearest);
    }
};
}  // namespace

const std::vector<PointerRaycaster*>& PointerRaycaster::Active() { return Registry(); }

void PointerRaycaster::OnEnable() { Registry().push_back(this); }

void PointerRaycaster::OnDisable() { std::erase(Registry(), this); }

void PointerRaycaster::Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& results) const {
    auto* canvas = GetComponent<Canvas>();
    if (canvas == nullptr || !canvas->Enabled()) return;
    // Draw order counts over the whole root canvas, nested canvases included.
    Walk walk{*canvas, screenPoint, canvas->WorldCamera(), results};
    walk.Visit(canvas->RootCanvas()->GetTransform(), nullptr);
}

void PointerRaycaster::Register() { Framework::RegisterType<PointerRaycaster, UIBehaviour>("Engine.UI.PointerRaycaster"); }

}  // namespace Engine::UI
