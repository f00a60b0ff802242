/*
 * Stretches an element over the UI camera's whole viewport, whatever area its parent covers. The
 * base class calls DoFit from its late update when a fit is armed or Changed reports a new screen.
 * DoFit converts the viewport corners into the parent's space, then centres and sizes the element
 * there. The picture size stored by Awake replaces the viewport size when the original aspect is
 * kept.
 */
#include "ui/engine/layout/UIIgnoreSafeAreaFullScreen.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/layout/CameraConversions.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/RectTransform.h"
#include "ui/engine/UIManagerExtension.h"

#include <cmath>

namespace EngineFramework {

using Engine::UI::RectTransform;

void UIIgnoreSafeAreaFullScreen::Awake() {
    if (!keepOriginalAspect) return;
    // Read once, so a texture assigned later does not change the size. Without a texture here the
    // size stays empty and DoFit uses the viewport's.
    if (auto* image = GetSceneObject().GetComponent<Engine::UI::RawImage>(); image && image->Texture()) {
        _originalImageSize =
            Engine::Vector2{static_cast<float>(image->Texture()->Width()), static_cast<float>(image->Texture()->Height())};
    }
}

bool UIIgnoreSafeAreaFullScreen::Changed() const {
    return Engine::Screen::Width() != _screenWidth || Engine::Screen::Height() != _screenHeight ||
           Engine::Screen::Orientation() != _screenOrientation;
}

bool UIIgnoreSafeAreaFullScreen::DoFit() {
    if (!Framework::FrameworkManager::IsValid()) return false;
    Engine::Camera* camera = UIManagerExtension::GetUICamera(nullptr);
    if (camera == nullptr) return false;
    Engine::Transform& transform = GetSceneObject().GetTransform();
    auto* rect = GetSceneObject().GetComponent<RectTransform>();
    const Engine::Transform* parent = transform.Parent();
    // All checks come before the first write, so a failed fit leaves the element and the recorded
    // screen values as they were.
    if (rect == nullptr || parent == nullptr || RectTransform::Of(*parent) == nullptr) return false;

    // Recorded only once the fit can go through; Changed compares against these values.
    _screenWidth = Engine::Screen::Width();
    _screenHeight = Engine::Screen::Height();
    _screenOrientation = Engine::Screen::Orientation();
    transform.SetRotation(Engine::Quaternion::Identity());
    transform.SetLocalScale(Engine::Vector3::One());
    // Opposite viewport corners in the parent's local space, so the result allows for the parent's
    // own position and scale.
    const Engine::Vector3 a = parent->InverseTransformPoint(Engine::UI::ViewportToWorldPoint(camera, {0, 0, 0}));
    const Engine::Vector3 b = parent->InverseTransformPoint(Engine::UI::ViewportToWorldPoint(camera, {1, 1, 0}));
    // With both anchors at one point the size delta is the full size, independent of the parent's.
    // The position is set after the anchors and offsets, which would otherwise move the element
    // again.
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    transform.SetLocalPosition({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
    // Rounded up so that no gap is left at the edge: 1079.2 becomes 1080.
    const float height = std::ceil(b.y - a.y);
    const float width = std::ceil(b.x - a.x);
    if (keepOriginalAspect && _originalImageSize) {
        const Engine::Vector2 picture = *_originalImageSize;
        // Only the height decides. A 1000 by 500 picture becomes 1600 by 800 for a height of 800,
        // but keeps its own size for a height of 400.
        rect->SetSizeDelta(height > picture.y ? Engine::Vector2{picture.x / picture.y * height, height} : picture);
    } else {
        rect->SetSizeDelta({width, height});
    }
    return true;
}

void UIIgnoreSafeAreaFullScreen::Register() {
    Framework::RegisterType<UIIgnoreSafeAreaFullScreen, EngineFramework::FullScreenFitter>("EngineFramework.UIIgnoreSafeAreaFullScreen")
        .AddField(Engine::Field<&UIIgnoreSafeAreaFullScreen::keepOriginalAspect>("keepOriginalAspect"));
}

}  // namespace EngineFramework
