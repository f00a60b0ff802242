/*
 * Fits an element to the screen's safe area by turning two opposite corners of that area into
 * anchors inside its parent. Changed compares the current origin and orientation with those stored
 * by the last DoFit, and DoFit stores the new values before it lays the element out. The offsets
 * are zero, so the anchors alone decide the element's size.
 */
#include "ui/engine/layout/UIInSafeAreaFullScreen.h"

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/layout/CameraConversions.h"
#include "platform/ui/layout/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Framework::Engine::UI {

using ::Engine::UI::RectTransform;

namespace {

// The tolerance is 1e-6 for values up to 1 and grows with them above that, to about 0.001 at 1000.
bool Approximately(float a, float b) {
    return std::abs(a - b) <= 1e-6f * std::max({1.0f, std::abs(a), std::abs(b)});
}

}  // namespace

bool UIInSafeAreaFullScreen::Changed() const {
    const ::Engine::Rect safeArea = ::Engine::Screen::SafeArea();
    return !Approximately(safeArea.x, _safeArea.x) || !Approximately(safeArea.y, _safeArea.y) ||
           ::Engine::Screen::Orientation() != _screenOrientation;
}

bool UIInSafeAreaFullScreen::DoFit() {
    _safeArea = ::Engine::Screen::SafeArea();
    _screenOrientation = ::Engine::Screen::Orientation();
    ::Engine::Transform& transform = GetSceneObject().GetTransform();
    auto* rect = GetSceneObject().GetComponent<RectTransform>();
    const RectTransform* parent = transform.Parent() ? RectTransform::Of(*transform.Parent()) : nullptr;
    if (rect == nullptr || parent == nullptr) return false;
    transform.SetRotation(::Engine::Quaternion::Identity());
    transform.SetLocalScale(::Engine::Vector3::One());
    transform.SetLocalPosition({0, 0, 0});
    const ::Engine::Camera* camera = uiCamera.Get();
    const ::Engine::Vector2 p0 =
        ::Engine::UI::ScreenPointToLocalPointInRectangle(*parent, {_safeArea.x, _safeArea.y}, camera);
    const ::Engine::Vector2 p1 =
        ::Engine::UI::ScreenPointToLocalPointInRectangle(*parent, {_safeArea.XMax(), _safeArea.YMax()}, camera);
    const ::Engine::Rect size = parent->Rect();
    const float w = size.width;
    const float h = size.height;
    // The corner points count as measured from the parent's centre, so this needs a parent with a
    // centred pivot. In a parent 1000 wide, p0.x = -450 gives (500 - 450) / 1000 = 0.05.
    rect->SetAnchorMin({(w / 2 + p0.x) / w, (h / 2 + p0.y) / h});
    rect->SetAnchorMax({(w / 2 + p1.x) / w, (h / 2 + p1.y) / h});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    return true;
}

void UIInSafeAreaFullScreen::Register() {
    Framework::RegisterType<UIInSafeAreaFullScreen, EngineFramework::FullScreenFitter>("Framework.Engine.UI.UIInSafeAreaFullScreen")
        .AddField(::Engine::Field<&UIInSafeAreaFullScreen::uiCamera>("uiCamera"));
}

}  // namespace Framework::Engine::UI
