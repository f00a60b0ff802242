/*
 * Finds how canvases nest by walking up the transforms, and fits root canvases to the screen.
 * Render mode and camera are asked of the parent canvas until the root answers. Refresh does the
 * placing, and SetScaleFactor runs it by itself; the setters for mode, camera and plane distance
 * only store, so they take effect on placement at the next Refresh.
 */
#include "platform/ui/layout/Canvas.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/ui/layout/RectTransform.h"

namespace Engine::UI {

Canvas* Canvas::NearestOf(const SceneObject& object) {
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        // A disabled canvas is passed over and the walk goes on, so its content then belongs to
        // the next enabled one above.
        if (auto* canvas = t->GetSceneObject().GetComponent<Canvas>(); canvas && canvas->Enabled()) return canvas;
    }
    return nullptr;
}

Canvas* Canvas::ParentCanvas() const {
    // Starts one level up, so that a canvas never finds itself; the loop in RootCanvas would not
    // end otherwise.
    const Transform* parent = GetTransform().Parent();
    return parent ? NearestOf(parent->GetSceneObject()) : nullptr;
}

Canvas* Canvas::RootCanvas() {
    Canvas* canvas = this;
    while (Canvas* parent = canvas->ParentCanvas()) canvas = parent;
    return canvas;
}

Engine::UI::RenderMode Canvas::RenderMode() const {
    const Canvas* parent = ParentCanvas();
    return parent ? parent->RenderMode() : mRenderMode;
}

Engine::Camera* Canvas::WorldCamera() const {
    const Canvas* parent = ParentCanvas();
    if (parent) return parent->WorldCamera();
    return mRenderMode == Engine::UI::RenderMode::ScreenSpaceCamera ? mWorldCamera.Get() : nullptr;
}

int Canvas::SortingOrder() const {
    const Canvas* parent = ParentCanvas();
    // The first override on the way up decides: below a parent that overrides with 5, a plain
    // canvas gets 5 whatever the root has.
    return parent == nullptr || mOverrideSorting ? mSortingOrder : parent->SortingOrder();
}

void Canvas::SetScaleFactor(float value) {
    mScaleFactor = value;
    Refresh();
}

void Canvas::Awake() {
    // Comes before Refresh, which gives up when there is no rectangle to size.
    if (GetComponent<RectTransform>() == nullptr) GetSceneObject().AddComponent<RectTransform>();
    Refresh();
}

void Canvas::Refresh() {
    // A nested canvas is left to its anchors, like other rectangles.
    if (!IsRootCanvas()) return;
    RectTransform* rect = GetComponent<RectTransform>();
    if (rect == nullptr) return;
    const float width = static_cast<float>(Screen::Width());
    const float height = static_cast<float>(Screen::Height());
    // The local scale set below multiplies this back: 1920 by 1080 at factor 2 gives 960 by 540
    // units, each 2 pixels wide. The factor must not be zero.
    const Vector2 size{width / mScaleFactor, height / mScaleFactor};
    // Setting the size lays out everything below again, so an unchanged size is skipped.
    if (rect->SizeDelta() != size) rect->SetSizeDelta(size);
    Transform& transform = GetTransform();
    Engine::Camera* camera = WorldCamera();
    if (camera == nullptr || !camera->Orthographic()) {
        transform.SetLocalRotation(Quaternion::Identity());
        transform.SetLocalScale({mScaleFactor, mScaleFactor, mScaleFactor});
        // One world unit is one pixel here, which agrees with what ScreenToWorld returns without a
        // projecting camera.
        transform.SetPosition({width / 2, height / 2, 0});
        return;
    }
    const Transform& view = camera->GetTransform();
    // World units per canvas unit. With size 5, height 1000 and factor 2 it is 0.02, and the 500
    // units of canvas height then span 10, the full height of the view.
    const float unit = 2 * camera->OrthographicSize() / height * mScaleFactor;
    transform.SetRotation(view.Rotation());
    transform.SetLocalScale({unit, unit, unit});
    transform.SetPosition(view.TransformPoint({0, 0, mPlaneDistance}));
}

Vector3 Canvas::ScreenToWorld(const Vector2& screen) const {
    Engine::Camera* camera = WorldCamera();
    if (camera == nullptr || !camera->Orthographic()) return {screen.x, screen.y, 0};
    const float width = static_cast<float>(Screen::Width());
    const float height = static_cast<float>(Screen::Height());
    const float size = camera->OrthographicSize();
    const float aspect = width / height;
    // The depth is the root's plane distance, since a nested canvas lies in its root's plane and
    // its own value plays no part.
    const Vector3 local{(screen.x / width - 0.5f) * 2 * size * aspect, (screen.y / height - 0.5f) * 2 * size,
                        PlaneOfRoot()};
    return camera->GetTransform().TransformPoint(local);
}

void Canvas::Register() {
    // The scale factor is not among the fields; it starts at 1 until SetScaleFactor is called.
    Framework::RegisterType<Canvas, UIBehaviour>("Engine.UI.Canvas")
        .AddField(Field<&Canvas::mRenderMode>("renderMode"))
        .AddField(Field<&Canvas::mWorldCamera>("worldCamera"))
        .AddField(Field<&Canvas::mPlaneDistance>("planeDistance"))
        .AddField(Field<&Canvas::mOverrideSorting>("overrideSorting"))
        .AddField(Field<&Canvas::mSortingOrder>("sortingOrder"));
}

}  // namespace Engine::UI
