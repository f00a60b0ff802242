/*
 * Checks that a panel is shortened from the top so that it stays inside the display's safe area.
 * Each case sets a fake display, builds a scaled canvas with a stretched panel, attaches the
 * adapter and runs a frame. The adapter reports itself dirty until it has laid out its rectangle,
 * and again when the size is changed from outside.
 */
#include "ui/engine/layout/UISafeAreaAdapter.h"

#include "platform/engine/services/display/Screen.h"
#include "platform/ui/UILayerFixture.h"
#include "ui/engine/UIEngineTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineFramework {
namespace {

class UISafeAreaAdapterTest : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
    }
    void TearDown() override {
        // The fake display is static state and would otherwise leak into later tests.
        Engine::Screen::Reset();
        UILayerFixture::TearDown();
    }
};

// A 1080 x 2400 display under a canvas scaled to 720 x 1280 by width: a
// canvas 720 x 1600 units, 2 / 3 of a unit per pixel.
TEST_F(UISafeAreaAdapterTest, TheTopEdgeGoesBelowTheNotch) {
    struct Case {
        float safeHeight;
        float inset;
    };
    // A safe height of 2300 leaves 100 pixels at the top, which is 100 * 720 / 1080 = 66.67 units.
    // A safe height above the display's 2400 gives an inset of 0, not a negative one.
    for (const Case& c : std::vector<Case>{{2300, 100.0f * 720 / 1080}, {2400, 0}, {2500, 0}}) {
        SCOPED_TRACE(std::to_string(c.safeHeight));
        Engine::Screen::SetDisplay({1080, 2400, {0, 0, 1080, c.safeHeight}, Engine::ScreenOrientation::Portrait});
        Engine::UI::Canvas& canvas = OverlayCanvas("canvas");
        auto& scaler = canvas.GetSceneObject().AddComponent<Engine::UI::CanvasScaler>();
        scaler.SetReferenceResolution({720, 1280});
        scaler.SetUIScaleMode(Engine::UI::ScaleMode::ScaleWithScreenSize);
        canvas.Refresh();
        Engine::UI::RectTransform& rect = Stretch("panel", canvas.GetSceneObject().GetTransform());
        auto& adapter = rect.GetSceneObject().AddComponent<UISafeAreaAdapter>();
        adapter.SetUICanvasScaler(&scaler);
        EXPECT_TRUE(adapter.IsDirty());
        Frames(1);
        EXPECT_FALSE(adapter.IsDirty());
        // The expected heights below start from 1600, so a wrong canvas size stops the case here.
        ASSERT_NEAR(canvas.GetSceneObject().GetComponent<Engine::UI::RectTransform>()->Rect().height, 1600, 1e-3);
        EXPECT_NEAR(rect.AnchoredPosition().y, -c.inset, 1e-3);
        EXPECT_NEAR(rect.Rect().height, 1600 - c.inset, 1e-3);
        // With pivot and anchor both on the top edge, the anchored y is just the negative inset,
        // and the height shrinks to 1533.33 in the first case.
        EXPECT_EQ(rect.Pivot(), (Engine::Vector2{0.5f, 1}));
        EXPECT_EQ(rect.AnchorMin().y, 1);
        // The rectangle's top edge sits `inset` below the canvas's.
        EXPECT_NEAR(rect.OffsetMax().y, -c.inset, 1e-3);
        // A size change from outside is undone in the next late update.
        rect.SetSizeDelta({0, 0});
        EXPECT_TRUE(adapter.IsDirty());
        Frames(1);
        EXPECT_FALSE(adapter.IsDirty());
        EXPECT_NEAR(rect.Rect().height, 1600 - c.inset, 1e-3);
    }
}

TEST_F(UISafeAreaAdapterTest, WithoutARectangleItStaysDirty) {
    auto& object = Engine::SceneObject::Create("bare");
    Engine::UI::Canvas& canvas = OverlayCanvas("canvas");
    auto& adapter = object.AddComponent<UISafeAreaAdapter>();
    adapter.SetUICanvasScaler(&canvas.GetSceneObject().AddComponent<Engine::UI::CanvasScaler>());
    // The object has no RectTransform, so there is nothing to lay out. The adapter must get
    // through both frames and keep its dirty mark.
    Frames(2);
    EXPECT_TRUE(adapter.IsDirty());
}

}  // namespace
}  // namespace EngineFramework
