/*
 * Mirrors a UI element for Arabic, once, when it wakes. Awake checks the style and the language,
 * then RefreshLayout runs each step whose flag is set on the components of the same object.
 * RefreshTree runs the same steps over a whole subtree without asking for the language. No state
 * records whether an element is mirrored at the moment, so callers must keep track of how often
 * the steps have run.
 */
#include "media/engine/rtl/ArabLayoutCompment.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/LayoutGroup.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/controls/Slider.h"

namespace EngineFramework {

namespace {

using Engine::UI::TextAnchor;

// Left and right columns swap; the centred column stays.
TextAnchor MirrorX(TextAnchor anchor) {
    // Anchors are numbered in rows of three, so value % 3 is the column. Left 3 becomes 3 - 0 + 2
    // = 5, right 5 becomes 5 - 2 + 0 = 3, and 1, 4 and 7 stay. Numbers outside 0 to 8 come back
    // unchanged.
    const auto value = static_cast<std::int32_t>(anchor);
    if (value < 0 || value > 8) return anchor;
    const std::int32_t column = value % 3;
    return column == 1 ? anchor : static_cast<TextAnchor>(value - column + (2 - column));
}

void FlipPosition(Engine::UI::RectTransform& rect) {
    // All three are read before anything is written, because each new anchor needs the opposite
    // old one. Anchors from 0 to 0.25 become 0.75 to 1, and a position of 30 becomes -30.
    const Engine::Vector2 min = rect.AnchorMin();
    const Engine::Vector2 max = rect.AnchorMax();
    const Engine::Vector2 position = rect.AnchoredPosition();
    rect.SetAnchorMax({1 - min.x, max.y});
    rect.SetAnchorMin({1 - max.x, min.y});
    rect.SetPivot({1 - rect.Pivot().x, rect.Pivot().y});
    rect.SetAnchoredPosition({-position.x, position.y});
}

void FlipSlider(Engine::UI::Slider& slider) {
    using Direction = Engine::UI::Slider::Direction;
    // The vertical directions match neither branch and stay as they are.
    if (slider.GetDirection() == Direction::LeftToRight) {
        slider.SetDirection(Direction::RightToLeft);
    } else if (slider.GetDirection() == Direction::RightToLeft) {
        slider.SetDirection(Direction::LeftToRight);
    }
}

void FlipGrid(Engine::UI::GridLayoutGroup& grid) {
    using Corner = Engine::UI::GridLayoutGroup::Corner;
    // Upper left 0 <-> upper right 1, lower left 2 <-> lower right 3.
    const auto corner = static_cast<std::int32_t>(grid.StartCorner());
    if (corner >= 0 && corner <= 3) grid.SetStartCorner(static_cast<Corner>(corner ^ 1));
    grid.SetChildAlignment(MirrorX(grid.ChildAlignment()));
}

}  // namespace

void ArabLayoutCompment::Awake() {
    mLocalizationManager = Framework::FrameworkManager::GetManager<Framework::Localization::ILocalizationManager>();
    // The language is asked for once only; a later language change does not mirror or restore the
    // element.
    if (mLocalizationManager == nullptr || mLayoutStyle == ArabLayoutStyle::None) return;
    if (mLocalizationManager->CurrentLanguage() == Framework::Localization::Language::Arabic) RefreshLayout();
}

void ArabLayoutCompment::RefreshLayout() {
    Engine::SceneObject& object = GetSceneObject();
    // May be null; the steps that need it are then skipped, as are the others when their component
    // is absent.
    auto* rect = object.GetComponent<Engine::UI::RectTransform>();
    if (HasFlag(mLayoutStyle, ArabLayoutStyle::PosX) && rect != nullptr) FlipPosition(*rect);
    if (HasFlag(mLayoutStyle, ArabLayoutStyle::TextAlignX)) {
        if (auto* label = object.GetComponent<Engine::UI::Label>()) label->SetAlignment(MirrorX(label->Alignment()));
    }
    if (HasFlag(mLayoutStyle, ArabLayoutStyle::LoadingBarFlipX)) {
        if (auto* slider = object.GetComponent<Engine::UI::Slider>()) FlipSlider(*slider);
    }
    Engine::Transform& transform = object.GetTransform();
    if (HasFlag(mLayoutStyle, ArabLayoutStyle::NodeFlipX) && rect != nullptr) {
        Engine::Vector3 scale = transform.LocalScale();
        // Negating the scale mirrors what is drawn, children included, and keeps its size.
        scale.x = -scale.x;
        transform.SetLocalScale(scale);
    }
    if (HasFlag(mLayoutStyle, ArabLayoutStyle::RotateFlip) && rect != nullptr) {
        Engine::Vector3 angles = transform.LocalEulerAngles();
        // A mirrored rotation turns the other way, so 30 degrees becomes -30.
        angles.z = -angles.z;
        transform.SetLocalEulerAngles(angles);
    }
    if (HasFlag(mLayoutStyle, ArabLayoutStyle::GridLayoutGroupFlipX)) {
        if (auto* grid = object.GetComponent<Engine::UI::GridLayoutGroup>()) FlipGrid(*grid);
    }
    if (HasFlag(mLayoutStyle, ArabLayoutStyle::LayoutGroupFlipX)) {
        if (auto* group = object.GetComponent<Engine::UI::LayoutGroup>()) {
            group->SetChildAlignment(MirrorX(group->ChildAlignment()));
        }
    }
}

// An element that Awake has already mirrored is turned back by the first run, not mirrored.
void ArabLayoutCompment::RefreshTree() {
    for (ArabLayoutCompment* component : GetSceneObject().GetComponentsInChildren<ArabLayoutCompment>()) {
        component->RefreshLayout();
    }
}

void ArabLayoutCompment::PreviewLayout() { RefreshTree(); }

void ArabLayoutCompment::ResetLayout() { RefreshTree(); }

}  // namespace EngineFramework
