/*
 * Runs the full-screen fitters on real rectangles, frame by frame, and reads back the sizes and
 * anchors they write. A fitter keeps a count of owed fits, ForcedFits, which starts at 2 and drops
 * by one with a fit that succeeds; outside changes to the element or the rectangles above it fill
 * it up again. The cover takes its size from the UI camera and the screen's aspect, while the
 * safe-area fitter places anchors within its parent. Camera and display are global state, so a
 * test sets them before the frame that reads them and the fixture clears them afterwards.
 */
#include "ui/engine/layout/UIIgnoreSafeAreaFullScreen.h"
#include "ui/engine/layout/UIInSafeAreaFullScreen.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/ui/UILayerFixture.h"
#include "ui/engine/UIEngineTypes.h"
#include "ui/engine/UIManagerExtension.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Framework::FrameworkManager;

class FullScreenFittersTest : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
        FrameworkManager::InitDone();
    }
    // The UI camera is a global pointer to an object of the test's scene, so it is cleared before
    // the base tears the layer down. The display is reset so that one test's orientation does not
    // reach the next.
    void TearDown() override {
        UIManagerExtension::SetUICamera(nullptr);
        FrameworkManager::Shutdown();
        Engine::Screen::Reset();
        UILayerFixture::TearDown();
    }

    // An orthographic camera at the origin seeing `height` world units.
    static Engine::Camera& UICamera(float height) {
        auto& camera = Engine::SceneObject::Create("camera").AddComponent<Engine::Camera>();
        camera.SetOrthographic(true);
        // The orthographic size is half the visible height: 2400 units are set as 1200.
        camera.SetOrthographicSize(height / 2);
        return camera;
    }
    // A root rectangle with its pivot at the world origin.
    static Engine::UI::RectTransform& Parent(const Engine::Vector2& size) {
        Engine::UI::RectTransform& parent = Rect("parent", nullptr);
        parent.SetSizeDelta(size);
        return parent;
    }
};

TEST_F(FullScreenFittersTest, IgnoringTheSafeAreaCoversTheCameraView) {
    struct Case {
        bool keepAspect;
        float screenUnits;
        Engine::Vector2 size;
    };
    // At 2400 units the view is 1080 x 2400, and the 1:2 picture covers it at 1200 x 2400. At 1800
    // units the view is 810 x 1800, which the picture's own 1024 x 2048 already covers, so it is
    // not shrunk. Without the aspect kept, the element takes the size of the view.
    const std::vector<Case> cases = {
        {true, 2400, {1200, 2400}},
        {true, 1800, {1024, 2048}},
        {false, 2400, {1080, 2400}},
    };
    Engine::Screen::SetDisplay({1080, 2400, {0, 0, 1080, 2300}, Engine::ScreenOrientation::Portrait});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keepAspect) + " " + std::to_string(c.screenUnits));
        UIManagerExtension::SetUICamera(&UICamera(c.screenUnits));
        Engine::UI::RectTransform& parent = Parent({500, 500});
        Engine::UI::RectTransform& rect = Rect("background", &parent.GetTransform());
        // Off centre on purpose, so that the zero position below has to come from the fit.
        rect.SetAnchoredPosition({30, 40});
        // Inactive while the texture and the aspect flag are set, so the fitter wakes with both in
        // place.
        rect.GetSceneObject().SetActive(false);
        rect.GetSceneObject().AddComponent<Engine::UI::RawImage>().SetTexture(
            std::make_shared<Engine::Texture2D>("picture", 1024, 2048, std::vector<std::uint8_t>(1024 * 2048 * 4)));
        rect.GetSceneObject().AddComponent<UIIgnoreSafeAreaFullScreen>().SetKeepOriginalAspect(c.keepAspect);
        rect.GetSceneObject().SetActive(true);
        Frames(1);
        // The camera's height times the screen's aspect, rounded up.
        const Engine::Vector2 expected = c.keepAspect ? c.size : Engine::Vector2{std::ceil(c.screenUnits * 1080 / 2400), c.screenUnits};
        EXPECT_NEAR(rect.SizeDelta().x, expected.x, 1e-3);
        EXPECT_NEAR(rect.SizeDelta().y, expected.y, 1e-3);
        EXPECT_NEAR(rect.GetTransform().LocalPosition().x, 0, 1e-3);
        EXPECT_NEAR(rect.GetTransform().LocalPosition().y, 0, 1e-3);
        EXPECT_EQ(rect.AnchorMin(), (Engine::Vector2{0.5f, 0.5f}));
    }
}

TEST_F(FullScreenFittersTest, WithoutAUICameraTheElementWaitsForOne) {
    Engine::UI::RectTransform& parent = Parent({500, 500});
    Engine::UI::RectTransform& rect = Rect("background", &parent.GetTransform());
    rect.SetSizeDelta({10, 10});
    auto& fitter = rect.GetSceneObject().AddComponent<UIIgnoreSafeAreaFullScreen>();
    // Without a camera a fit cannot succeed, and a failed fit is not counted off: three frames
    // leave the size alone and both fits owed.
    Frames(3);
    EXPECT_EQ(rect.SizeDelta(), (Engine::Vector2{10, 10}));
    EXPECT_EQ(fitter.ForcedFits(), 2);
    UIManagerExtension::SetUICamera(&UICamera(2400));
    Frames(1);
    EXPECT_EQ(rect.SizeDelta(), (Engine::Vector2{1080, 2400}));
    EXPECT_EQ(fitter.ForcedFits(), 1);
    Frames(1);
    EXPECT_EQ(fitter.ForcedFits(), 0);
}

// Screen pixels as world units: a parent the size of the screen, centred on
// it, is the screen.
TEST_F(FullScreenFittersTest, InTheSafeAreaAnchorsExactlyIt) {
    // The rectangle is x, y, width and height: the safe area runs from 50 to 50 + 2250 = 2300 of
    // the 2400.
    Engine::Screen::SetDisplay({1080, 2400, {0, 50, 1080, 2250}, Engine::ScreenOrientation::Portrait});
    Engine::UI::RectTransform& parent = Parent({1080, 2400});
    parent.SetAnchoredPosition({540, 1200});
    Engine::UI::RectTransform& rect = Rect("panel", &parent.GetTransform());
    rect.SetAnchoredPosition({5, 5});
    auto& fitter = rect.GetSceneObject().AddComponent<Framework::Engine::UI::UIInSafeAreaFullScreen>();
    Frames(1);
    EXPECT_NEAR(rect.AnchorMin().x, 0, 1e-5);
    EXPECT_NEAR(rect.AnchorMin().y, 50.0f / 2400, 1e-5);
    EXPECT_NEAR(rect.AnchorMax().x, 1, 1e-5);
    EXPECT_NEAR(rect.AnchorMax().y, 2300.0f / 2400, 1e-5);
    EXPECT_EQ(rect.OffsetMin(), (Engine::Vector2{0, 0}));
    EXPECT_EQ(rect.OffsetMax(), (Engine::Vector2{0, 0}));
    Frames(1);
    EXPECT_EQ(fitter.ForcedFits(), 0);

    // Turned to landscape with the notch on the left: fitted in the next frame.
    Engine::Screen::SetDisplay({2400, 1080, {100, 0, 2300, 1080}, Engine::ScreenOrientation::LandscapeLeft});
    // The parent must become the new screen too, centred on (1200, 540), because the anchors are
    // fractions of its rectangle.
    parent.SetSizeDelta({2400, 1080});
    parent.SetAnchoredPosition({1200, 540});
    Frames(1);
    EXPECT_NEAR(rect.AnchorMin().x, 100.0f / 2400, 1e-5);
    EXPECT_NEAR(rect.AnchorMax().x, 1, 1e-5);
    EXPECT_NEAR(rect.AnchorMin().y, 0, 1e-5);
}

TEST_F(FullScreenFittersTest, RotatingRefitsTheScreenCover) {
    UIManagerExtension::SetUICamera(&UICamera(2400));
    Engine::Screen::SetDisplay({1080, 2400, {0, 0, 1080, 2400}, Engine::ScreenOrientation::Portrait});
    Engine::UI::RectTransform& parent = Parent({500, 500});
    Engine::UI::RectTransform& rect = Rect("background", &parent.GetTransform());
    rect.GetSceneObject().AddComponent<UIIgnoreSafeAreaFullScreen>();
    // Three frames use up the two owed fits, so the fit after the rotation cannot be a leftover
    // one.
    Frames(3);
    EXPECT_NEAR(rect.SizeDelta().x, 1080, 1e-3);
    Engine::Screen::SetDisplay({2400, 1080, {0, 0, 2400, 1080}, Engine::ScreenOrientation::LandscapeLeft});
    Frames(1);
    // 2400 * 2400 / 1080 is 5333.3, rounded up to 5334.
    EXPECT_NEAR(rect.SizeDelta().x, std::ceil(2400.0f * 2400 / 1080), 1e-3);
    EXPECT_NEAR(rect.SizeDelta().y, 2400, 1e-3);
}

// Counts its fits; each fit resizes its own element.
class CountingFitter : public FullScreenFitter {
public:
    int fits = 0;

protected:
    // Reports no change of its own, so the fits counted are the owed ones.
    bool Changed() const override { return false; }
    bool DoFit() override {
        ++fits;
        auto* rect = GetSceneObject().GetComponent<Engine::UI::RectTransform>();
        // The width grows with each fit, 10, 20, 30 and so on, so each one is a real resize that
        // could arm the fitter again.
        rect->SetSizeDelta({static_cast<float>(10 * fits), 10});
        return true;
    }
};

TEST_F(FullScreenFittersTest, ANewParentOrAResizeFromOutsideArmsTwoFits) {
    // The local static registers the type once per process, even when the test is repeated.
    static const bool registered = [] {
        Framework::RegisterType<CountingFitter, FullScreenFitter>("FullScreenFittersTest.CountingFitter");
        return true;
    }();
    (void)registered;
    Engine::UI::RectTransform& first = Parent({500, 500});
    Engine::UI::RectTransform& second = Parent({300, 300});
    Engine::UI::RectTransform& rect = Rect("element", &first.GetTransform());
    auto& fitter = rect.GetSceneObject().AddComponent<CountingFitter>();
    Frames(4);
    // Its own resizing does not arm it again.
    EXPECT_EQ(fitter.fits, 2);
    EXPECT_EQ(fitter.ForcedFits(), 0);
    rect.GetTransform().SetParent(&second.GetTransform(), false);
    // Armed by the call itself, before a frame runs.
    EXPECT_EQ(fitter.ForcedFits(), 2);
    Frames(3);
    EXPECT_EQ(fitter.fits, 4);
    rect.SetSizeDelta({1, 1});
    EXPECT_EQ(fitter.ForcedFits(), 2);
    Frames(3);
    EXPECT_EQ(fitter.fits, 6);
    // A move of a rectangle above it tells the element as well; one beside it does not.
    first.GetTransform().SetParent(&second.GetTransform(), false);
    EXPECT_EQ(fitter.ForcedFits(), 0);
    Engine::UI::RectTransform& third = Parent({200, 200});
    second.GetTransform().SetParent(&third.GetTransform(), false);
    EXPECT_EQ(fitter.ForcedFits(), 2);
}

// A fit that throws still ends its adjusting mark.
class ThrowingFitter : public FullScreenFitter {
public:
    bool seenAdjusting = false;

protected:
    bool Changed() const override { return false; }
    bool DoFit() override {
        // The mark is up only during the fit, so it has to be read from inside.
        seenAdjusting = InAdjusting();
        throw std::runtime_error("fit");
    }
};

TEST_F(FullScreenFittersTest, AThrowingFitClearsItsMark) {
    static const bool registered = [] {
        Framework::RegisterType<ThrowingFitter, FullScreenFitter>("FullScreenFittersTest.ThrowingFitter");
        return true;
    }();
    (void)registered;
    auto& fitter = Rect("thrower", nullptr).GetSceneObject().AddComponent<ThrowingFitter>();
    Frames(1);
    EXPECT_TRUE(fitter.seenAdjusting);
    EXPECT_FALSE(fitter.InAdjusting());
    // The exception does not come out of Frames, and a fit that threw is not counted off, so both
    // are still owed.
    EXPECT_EQ(fitter.ForcedFits(), 2);
}

}  // namespace
}  // namespace EngineFramework
