#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/ui/UIBehaviour.h"

#include <cstdint>

namespace Engine::UI {

enum class RenderMode : std::int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

// A surface UI objects are drawn on: over the screen, or by an orthographic
// camera at a plane distance in front of it. A root canvas fills the screen
// at its scale factor; a nested one takes its parent's sorting order unless
// it overrides sorting.
class Canvas final : public UIBehaviour {
public:
    Engine::UI::RenderMode RenderMode() const;
    void SetRenderMode(Engine::UI::RenderMode value) noexcept { mRenderMode = value; }
    // None for an overlay canvas.
    Engine::Camera* WorldCamera() const;
    void SetWorldCamera(Engine::Camera* camera) { mWorldCamera = camera; }
    float PlaneDistance() const noexcept { return mPlaneDistance; }
    void SetPlaneDistance(float value) noexcept { mPlaneDistance = value; }
    bool OverrideSorting() const noexcept { return mOverrideSorting; }
    void SetOverrideSorting(bool value) noexcept { mOverrideSorting = value; }
    // The order it is drawn in among canvases: its own for a root canvas or
    // one overriding sorting, else its parent canvas's.
    int SortingOrder() const;
    void SetSortingOrder(int value) noexcept { mSortingOrder = value; }
    float ScaleFactor() const noexcept { return mScaleFactor; }
    void SetScaleFactor(float value);

    bool IsRootCanvas() const { return ParentCanvas() == nullptr; }
    Canvas* RootCanvas();
    // The nearest canvas above this one's object, or none.
    Canvas* ParentCanvas() const;
    // The nearest enabled canvas on the object or above it.
    static Canvas* NearestOf(const SceneObject& object);

    // A root canvas places and sizes itself from the screen, its scaler and
    // its camera.
    void Refresh();
    // The world point under a screen point, on this canvas's plane.
    Vector3 ScreenToWorld(const Vector2& screen) const;

    static void Register();

protected:
    void Awake() override;

private:
    float PlaneOfRoot() const {
        const Canvas* parent = ParentCanvas();
        return parent ? parent->PlaneOfRoot() : mPlaneDistance;
    }

    Engine::UI::RenderMode mRenderMode = Engine::UI::RenderMode::ScreenSpaceOverlay;
    WeakRef<Engine::Camera> mWorldCamera;
    float mPlaneDistance = 100;
    bool mOverrideSorting = false;
    int mSortingOrder = 0;
    float mScaleFactor = 1;
};

}  // namespace Engine::UI
