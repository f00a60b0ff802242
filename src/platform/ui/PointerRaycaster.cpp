/*
 * Finds the graphics of one canvas under a screen point and appends them as hits. Raycasters list
 * themselves in a shared registry while enabled. Raycast walks the tree from the root canvas,
 * parents before children, numbers the graphics on the way and keeps those that belong to its own
 * canvas and accept the point. Hits are left in walk order.
 */
#include "platform/ui/PointerRaycaster.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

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

    void Visit(const Transform& transform) {
        const SceneObject& object = transform.GetSceneObject();
        for (Graphic* graphic : object.GetComponents<Graphic>()) {
            // Counted before the tests, so a graphic that is skipped still takes a number: of
            // three graphics where the second belongs to a nested canvas, the third has depth 2.
            // Depths thus compare across raycasters under one root.
            const int depth = drawn++;
            if (graphic->GetCanvas() != &canvas || !graphic->Raycast(point, camera)) continue;
            RaycastResult hit;
            hit.gameObject = &graphic->GetSceneObject();
            hit.graphic = graphic;
            hit.overlay = camera == nullptr;
            hit.cameraDepth = camera ? camera->Depth() : 0;
            hit.sortingOrder = canvas.SortingOrder();
            hit.depth = depth;
            results.push_back(hit);
        }
        for (std::size_t i = 0; i < transform.ChildCount(); ++i) Visit(transform.GetChild(i));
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
    walk.Visit(canvas->RootCanvas()->GetTransform());
}

void PointerRaycaster::Register() { Framework::RegisterType<PointerRaycaster, UIBehaviour>("Engine.UI.PointerRaycaster"); }

}  // namespace Engine::UI
