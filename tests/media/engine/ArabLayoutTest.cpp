/*
 * Checks how a layout component mirrors an element from left to right when it wakes in Arabic, and
 * how its preview can be undone. Element builds an inactive object, Set gives it a layout, and
 * activating it wakes the component, which reads the current language at that point. Read then
 * collects the same properties for ExpectSame to compare. The order matters: language, style and
 * layout must all be in place before the object becomes active. The preview tests skip the
 * language and call PreviewLayout and ResetLayout on the root of a tree instead.
 */
#include "media/engine/rtl/ArabLayoutCompment.h"

#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "media/MediaTypes.h"
#include "media/localization/ILocalizationManager.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/scene/SceneReader.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/LayoutGroup.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/controls/Slider.h"
#include "support/media/FakeLocalizationHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Engine::Vector2;
using Engine::Vector3;
using Engine::UI::GridLayoutGroup;
using Engine::UI::Slider;
using Engine::UI::TextAnchor;
using Framework::FrameworkManager;
using Framework::Localization::ILocalizationManager;
using Framework::Localization::Language;
using Style = ArabLayoutStyle;

// Everything a mirroring step can touch on one element.
struct Layout {
    Vector2 anchorMin, anchorMax, pivot, position, size;
    Vector3 scale;
    Engine::Quaternion rotation;
    TextAnchor alignment{};
    Slider::Direction direction{};
    // Stays at its zero value when the element has no grid. That value is UpperLeft, the same as
    // in Example, so whole layouts compare equal on plain groups too.
    GridLayoutGroup::Corner corner{};
    TextAnchor childAlignment{};
};

// The label tells which of the five vector properties failed, as they all share this check.
void ExpectNear(const Vector2& actual, const Vector2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

void ExpectSame(const Layout& actual, const Layout& expected) {
    ExpectNear(actual.anchorMin, expected.anchorMin, "anchor min");
    ExpectNear(actual.anchorMax, expected.anchorMax, "anchor max");
    ExpectNear(actual.pivot, expected.pivot, "pivot");
    ExpectNear(actual.position, expected.position, "anchored position");
    ExpectNear(actual.size, expected.size, "size delta");
    EngineTest::ExpectNear(actual.scale, expected.scale);
    // Through Euler angles and back: the same turn, up to float rounding.
    for (const Vector3 axis : {Vector3{1, 0, 0}, Vector3{0, 1, 0}}) {
        // Two turned axes fix the whole rotation. Comparing quaternion components would fail for a
        // quaternion and its negative, which describe the same turn.
        const Vector3 a = actual.rotation * axis;
        const Vector3 e = expected.rotation * axis;
        // Wider than the 1e-4 used for positions, to leave room for the angle conversions.
        EXPECT_NEAR(a.x, e.x, 2e-3f);
        EXPECT_NEAR(a.y, e.y, 2e-3f);
        EXPECT_NEAR(a.z, e.z, 2e-3f);
    }
    EXPECT_EQ(actual.alignment, expected.alignment);
    EXPECT_EQ(actual.direction, expected.direction);
    EXPECT_EQ(actual.corner, expected.corner);
    EXPECT_EQ(actual.childAlignment, expected.childAlignment);
}

class ArabLayoutTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Framework::RegisterMediaTypes();
        FrameworkManager::CreateManager<Framework::Event::IEventManager>();
        localization = FrameworkManager::CreateManager<ILocalizationManager>();
        localization->SetLocalizationHelper(std::make_shared<Framework::Testing::FakeLocalizationHelper>());
        FrameworkManager::InitDone();
        canvas = &Engine::SceneObject::Create("canvas");
        // Gives the elements a parent rectangle of a known size for their anchors to refer to.
        canvas->AddComponent<Engine::UI::RectTransform>().SetSizeDelta({800, 600});
    }
    void TearDown() override {
        // The reverse of SetUp: the managers go before the engine they were created on.
        FrameworkManager::Shutdown();
        EngineFixture::TearDown();
    }

    // An element under the canvas with every part a step looks at; its
    // component wakes with `style` in the current language. `grid` puts a
    // grid layout group on it, else a horizontal one.
    ArabLayoutCompment& Element(Style style, Engine::Transform* parent = nullptr, bool grid = false) {
        auto& object = Engine::SceneObject::Create("element");
        // Must come before the components are added. On an active object the layout component
        // would wake at once, before its style and layout are set.
        object.SetActive(false);
        // A parent may be given to build trees; without one the element hangs directly under the
        // canvas.
        object.GetTransform().SetParent(parent ? parent : &canvas->GetTransform(), false);
        object.AddComponent<Engine::UI::RectTransform>();
        object.AddComponent<Engine::UI::Label>();
        object.AddComponent<Slider>();
        if (grid) {
            object.AddComponent<GridLayoutGroup>();
        } else {
            object.AddComponent<Engine::UI::HorizontalLayoutGroup>();
        }
        auto& component = object.AddComponent<ArabLayoutCompment>();
        // The caller still has to activate the object; until then nothing is mirrored.
        component.mLayoutStyle = style;
        return component;
    }
    // Writes every property of the layout. Call it before activating the element if waking should
    // act on these values.
    static void Set(ArabLayoutCompment& element, const Layout& layout) {
        Engine::SceneObject& object = element.GetSceneObject();
        auto& rect = *object.GetComponent<Engine::UI::RectTransform>();
        rect.SetAnchorMin(layout.anchorMin);
        rect.SetAnchorMax(layout.anchorMax);
        rect.SetPivot(layout.pivot);
        rect.SetSizeDelta(layout.size);
        rect.SetAnchoredPosition(layout.position);
        object.GetTransform().SetLocalScale(layout.scale);
        object.GetTransform().SetLocalRotation(layout.rotation);
        object.GetComponent<Engine::UI::Label>()->SetAlignment(layout.alignment);
        object.GetComponent<Slider>()->SetDirection(layout.direction);
        // Only a grid has a start corner, so on a horizontal group the value is ignored.
        if (auto* grid = object.GetComponent<GridLayoutGroup>()) grid->SetStartCorner(layout.corner);
        // Looked up by the base class, which finds the grid or the horizontal group, whichever
        // Element added.
        object.GetComponent<Engine::UI::LayoutGroup>()->SetChildAlignment(layout.childAlignment);
    }
    static Layout Read(const ArabLayoutCompment& element) {
        Engine::SceneObject& object = element.GetSceneObject();
        const auto& rect = *object.GetComponent<Engine::UI::RectTransform>();
        // The order follows the members of Layout, with position before size. The enum members are
        // filled in below.
        Layout layout{rect.AnchorMin(), rect.AnchorMax(), rect.Pivot(), rect.AnchoredPosition(), rect.SizeDelta(),
                      object.GetTransform().LocalScale(), object.GetTransform().LocalRotation()};
        layout.alignment = object.GetComponent<Engine::UI::Label>()->Alignment();
        layout.direction = object.GetComponent<Slider>()->GetDirection();
        if (auto* grid = object.GetComponent<GridLayoutGroup>()) layout.corner = grid->StartCorner();
        layout.childAlignment = object.GetComponent<Engine::UI::LayoutGroup>()->ChildAlignment();
        return layout;
    }
    // The element of the documented example, woken in Arabic.
    Layout Mirrored(Style style, const Layout& before, bool grid = false) {
        // Set before the element wakes, since a later change of language has no effect on it.
        localization->SetCurrentLanguage(Language::Arabic);
        auto& element = Element(style, nullptr, grid);
        Set(element, before);
        element.GetSceneObject().SetActive(true);
        return Read(element);
    }

    static Layout Example() {
        // Chosen off centre throughout, so that a flip of any part changes its value: anchors from
        // 0 to 0.3, pivot 0.25, a position of 40, a turn of 30 degrees and alignments on the left
        // or right.
        return {{0, 0.2f}, {0.3f, 0.8f}, {0.25f, 0.5f}, {40, 10}, {50, 20}, {2, 3, 1},
                Engine::Quaternion::Euler(0, 0, 30), TextAnchor::UpperLeft, Slider::Direction::LeftToRight,
                GridLayoutGroup::Corner::UpperLeft, TextAnchor::LowerRight};
    }

    ILocalizationManager* localization = nullptr;
    Engine::SceneObject* canvas = nullptr;
};

TEST_F(ArabLayoutTest, EachStyleMirrorsOnlyItsOwnPartInArabic) {
    struct Case {
        const char* name;
        Style style;
        // Turns a copy of Example into the expected result. What it leaves alone must come back
        // unchanged, which is how the test catches a style that touches too much.
        void (*expect)(Layout&);
    };
    // The turn of 30 degrees becomes 330, the same as -30. The last two single styles expect no
    // change at all: a grid flip on a horizontal group leaves even the child alignment as it was.
    const Case cases[] = {
        {"PosX", Style::PosX,
         [](Layout& l) {
             // Mirrored anchors swap roles: the new minimum is 1 - 0.3 = 0.7 and the new maximum 1
             // - 0 = 1. Without the swap the minimum would end up above the maximum. All y values
             // stay.
             l.anchorMin = {0.7f, 0.2f};
             l.anchorMax = {1, 0.8f};
             // The pivot becomes 1 - 0.25, while the position only changes its sign.
             l.pivot = {0.75f, 0.5f};
             l.position = {-40, 10};
         }},
        {"TextAlignX", Style::TextAlignX, [](Layout& l) { l.alignment = TextAnchor::UpperRight; }},
        {"LoadingBarFlipX", Style::LoadingBarFlipX, [](Layout& l) { l.direction = Slider::Direction::RightToLeft; }},
        {"NodeFlipX", Style::NodeFlipX, [](Layout& l) { l.scale.x = -2; }},
        {"RotateFlip", Style::RotateFlip, [](Layout& l) { l.rotation = Engine::Quaternion::Euler(0, 0, 330); }},
        {"LayoutGroupFlipX", Style::LayoutGroupFlipX, [](Layout& l) { l.childAlignment = TextAnchor::LowerLeft; }},
        {"ListViewFlipX", Style::ListViewFlipX, [](Layout&) {}},
        {"GridLayoutGroupFlipX on a plain group", Style::GridLayoutGroupFlipX, [](Layout&) {}},
        {"PosX | NodeFlipX (9)", static_cast<Style>(9),
         [](Layout& l) {
             // The raw value 9 is 1 + 8, two flags at once. The expected result is each flag's own
             // change side by side, with neither affecting the other.
             l.anchorMin = {0.7f, 0.2f};
             l.anchorMax = {1, 0.8f};
             l.pivot = {0.75f, 0.5f};
             l.position = {-40, 10};
             l.scale.x = -2;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout expected = Example();
        c.expect(expected);
        // A fresh element for every case, so no flip carries over into the next one.
        ExpectSame(Mirrored(c.style, Example()), expected);
    }
}

TEST_F(ArabLayoutTest, AlignmentsSwapLeftAndRightAndCentredOnesStay) {
    // Indexed by the enum value before the flip, in rows of left, centre and right. Index 3,
    // MiddleLeft, gives MiddleRight, while index 4 gives itself.
    const TextAnchor mirrored[] = {TextAnchor::UpperRight, TextAnchor::UpperCenter, TextAnchor::UpperLeft,
                                   TextAnchor::MiddleRight, TextAnchor::MiddleCenter, TextAnchor::MiddleLeft,
                                   TextAnchor::LowerRight, TextAnchor::LowerCenter, TextAnchor::LowerLeft};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        Layout before = Example();
        before.alignment = static_cast<TextAnchor>(i);
        before.childAlignment = static_cast<TextAnchor>(i);
        // Both styles at once, so that the label and the layout group are checked against the same
        // table.
        const Layout after = Mirrored(Style::TextAlignX | Style::LayoutGroupFlipX, before);
        EXPECT_EQ(after.alignment, mirrored[i]);
        EXPECT_EQ(after.childAlignment, mirrored[i]);
    }
}

TEST_F(ArabLayoutTest, GridCornersSwapSidesAndVerticalSlidersStay) {
    using Corner = GridLayoutGroup::Corner;
    // Indexed by the old corner: 0 is UpperLeft and becomes UpperRight, 2 is LowerLeft and becomes
    // LowerRight. Upper and lower never change places.
    const Corner mirrored[] = {Corner::UpperRight, Corner::UpperLeft, Corner::LowerRight, Corner::LowerLeft};
    for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(corner);
        Layout before = Example();
        before.corner = static_cast<Corner>(corner);
        // The grid style flips the child alignment along with the corner, so it starts on the left
        // to make that visible.
        before.childAlignment = TextAnchor::MiddleLeft;
        const Layout after = Mirrored(Style::GridLayoutGroupFlipX, before, true);
        EXPECT_EQ(after.corner, mirrored[corner]);
        EXPECT_EQ(after.childAlignment, TextAnchor::MiddleRight);
    }
    // The bar flip swaps left and right only, so a slider running up or down keeps its direction.
    for (const auto direction : {Slider::Direction::BottomToTop, Slider::Direction::TopToBottom}) {
        Layout before = Example();
        before.direction = direction;
        EXPECT_EQ(Mirrored(Style::LoadingBarFlipX, before).direction, direction);
    }
}

TEST_F(ArabLayoutTest, OnlyArabicAtWakingMirrors) {
    // Hebrew is written from right to left as well, which shows that the check is for Arabic
    // itself and not for the writing direction.
    localization->SetCurrentLanguage(Language::Hebrew);
    auto& element = Element(Style::PosX | Style::NodeFlipX);
    Set(element, Example());
    element.GetSceneObject().SetActive(true);
    ExpectSame(Read(element), Example());
    // A later change to Arabic is not followed.
    localization->SetCurrentLanguage(Language::Arabic);
    // The component decides once, on waking, so an element already awake keeps its layout.
    ExpectSame(Read(element), Example());
}

TEST_F(ArabLayoutTest, WithoutALocalizationManagerNothingHappens) {
    // Takes away the managers made in SetUp before the element wakes, so the component finds none
    // and has to leave the layout as it is.
    FrameworkManager::Shutdown();
    auto& element = Element(Style::PosX);
    Set(element, Example());
    element.GetSceneObject().SetActive(true);
    ExpectSame(Read(element), Example());
}

TEST_F(ArabLayoutTest, AStyleAuthoredInASceneDescriptionIsApplied) {
    localization->SetCurrentLanguage(Language::Arabic);
    // The enums are stored as plain numbers: alignment 3 is MiddleLeft, direction 1 RightToLeft,
    // corner 2 LowerLeft and child alignment 8 LowerRight. Each comes out as its left-right
    // opposite below.
    Engine::SceneObject& original = Engine::SceneReader::ReadTemplate(R"({"objects": [{"id": 1, "name": "bar",
        "components": [
        {"id": 2, "type": "Engine.UI.RectTransform", "fields": {"anchorMin": [0, 0.2], "anchorMax": [0.3, 0.8]}},
        {"id": 3, "type": "Engine.UI.Label", "fields": {"alignment": 3}},
        {"id": 4, "type": "Engine.UI.Slider", "fields": {"direction": 1}},
        {"id": 5, "type": "Engine.UI.GridLayoutGroup", "fields": {"startCorner": 2, "childAlignment": 8}},
        {"id": 6, "type": "EngineFramework.ArabLayoutCompment", "fields": {"mLayoutStyle": 79}}]}]})", "test");
    Engine::SceneObject& copy = Engine::Instantiate(original);
    // The checks below therefore read only the copy, which must not depend on the object it was
    // made from.
    Engine::Destroy(&original);
    // 79: PosX, TextAlignX, LoadingBarFlipX, NodeFlipX and GridLayoutGroupFlipX.
    const auto& rect = *copy.GetComponent<Engine::UI::RectTransform>();
    // The anchors ran from 0 to 0.3 across and now run from 0.7 to 1, a single flip of the values
    // in the description.
    ExpectNear(rect.AnchorMin(), {0.7f, 0.2f}, "anchor min");
    ExpectNear(rect.AnchorMax(), {1, 0.8f}, "anchor max");
    // The description gives no scale, so this is the default of 1 with its sign changed.
    EXPECT_FLOAT_EQ(copy.GetTransform().LocalScale().x, -1);
    EXPECT_EQ(copy.GetComponent<Engine::UI::Label>()->Alignment(), TextAnchor::MiddleRight);
    EXPECT_EQ(copy.GetComponent<Slider>()->GetDirection(), Slider::Direction::LeftToRight);
    EXPECT_EQ(copy.GetComponent<GridLayoutGroup>()->StartCorner(), GridLayoutGroup::Corner::LowerRight);
    EXPECT_EQ(copy.GetComponent<GridLayoutGroup>()->ChildAlignment(), TextAnchor::LowerLeft);
}

// Random trees of styled elements: previewing mirrors every active styled
// element once, resetting restores every property.
TEST_F(ArabLayoutTest, PreviewThenResetRestoresEveryRandomLayout) {
    // A fixed seed, so the same build draws the same trees on every run and a failing round can be
    // repeated.
    std::mt19937 random(20240611);
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    // Gives 0 to count - 1; the distribution includes both ends, hence the - 1.
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<ArabLayoutCompment*> elements;
        std::vector<Layout> before;
        // Any value of eight bits, so every mix of flags can turn up, including none at all.
        auto& root = Element(static_cast<Style>(pick(256)));
        elements.push_back(&root);
        for (int i = 0; i < 6; ++i) {
            // The parent is drawn from the elements made so far. This rules out cycles and keeps
            // the whole tree below the root.
            Engine::Transform* parent = &elements[static_cast<std::size_t>(pick(static_cast<int>(elements.size())))]->GetTransform();
            elements.push_back(&Element(static_cast<Style>(pick(256)), parent, pick(2) == 0));
        }
        for (ArabLayoutCompment* element : elements) {
            const float minX = uniform(0, 1);
            const float minY = uniform(0, 1);
            // Each maximum is drawn from its minimum upwards, so the anchors never cross. Pivots
            // outside 0 to 1, negative sizes and negative scales are allowed on purpose.
            Layout layout{{minX, minY}, {uniform(minX, 1), uniform(minY, 1)}, {uniform(-0.5f, 1.5f), uniform(0, 1)},
                          {uniform(-300, 300), uniform(-300, 300)}, {uniform(-50, 200), uniform(-50, 200)},
                          {uniform(-3, 3), uniform(-3, 3), uniform(0.5f, 2)},
                          Engine::Quaternion::Euler(uniform(-80, 80), uniform(-180, 180), uniform(-180, 180))};
            layout.alignment = static_cast<TextAnchor>(pick(9));
            layout.direction = static_cast<Slider::Direction>(pick(4));
            layout.corner = static_cast<GridLayoutGroup::Corner>(pick(4));
            layout.childAlignment = static_cast<TextAnchor>(pick(9));
            Set(*element, layout);
        }
        // Parents come before their children in the list, so every element is activated under a
        // parent that is already active.
        for (ArabLayoutCompment* element : elements) element->GetSceneObject().SetActive(true);
        // Read back after waking instead of reusing the values that were set. Whatever waking
        // changed is then part of the baseline, and the corner of an element without a grid is
        // zero on both sides.
        for (ArabLayoutCompment* element : elements) before.push_back(Read(*element));

        // Called on the root alone; the elements below it must be reached from there.
        root.PreviewLayout();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (HasFlag(elements[i]->mLayoutStyle, Style::NodeFlipX)) {
                // Also shows that each element is flipped exactly once, since a second flip would
                // bring back the old sign.
                EXPECT_FLOAT_EQ(Read(*elements[i]).scale.x, -before[i].scale.x) << i;
            }
            // An element without a style keeps its own local values even when an element above it
            // was flipped.
            if (elements[i]->mLayoutStyle == Style::None) ExpectSame(Read(*elements[i]), before[i]);
        }
        root.ResetLayout();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            SCOPED_TRACE(i);
            // Covers all properties of all elements, whatever styles they had.
            ExpectSame(Read(*elements[i]), before[i]);
        }
        // All elements of this round hang below the root, so this one call clears them before the
        // next round builds its tree.
        Engine::Destroy(&root.GetSceneObject());
        Frames();
    }
}

TEST_F(ArabLayoutTest, PreviewLeavesInactiveElementsAlone) {
    auto& root = Element(Style::NodeFlipX);
    // Never activated, though its parent is, so the preview meets an inactive child inside an
    // active tree.
    auto& hidden = Element(Style::NodeFlipX, &root.GetTransform());
    root.GetSceneObject().SetActive(true);
    root.PreviewLayout();
    EXPECT_FLOAT_EQ(root.GetTransform().LocalScale().x, -1);
    // This is the local scale, so the parent's flip does not show in it and 1 means the element
    // itself was skipped.
    EXPECT_FLOAT_EQ(hidden.GetTransform().LocalScale().x, 1);
}

}  // namespace
}  // namespace EngineFramework
