/*
 * Boots the UI with four window groups and a hand-built mask object, then opens and closes windows
 * and checks where the background mask ends up, which colour it takes and whether its panel shows.
 * A window event reaches the mask at once but takes effect only at an update, so the tests step
 * the pump between an open or close and the check that depends on it. The small window classes
 * vary the mask settings, and the fixture's helpers turn the outcome into values that can be
 * compared.
 */
#include "platform/ui/events/EventSystem.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/events/PointerRaycaster.h"
#include "ui/engine/BootFixture.h"
#include "ui/engine/windows/UIWindow.h"
#include "ui/engine/windows/WindowBgMask.h"
#include "ui/events/WindowBgMaskEventArgs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace EngineFramework {
namespace {

using Framework::UI::BgMaskType;

const Engine::Color kRed{1, 0, 0, 0.6f};
const Engine::Color kDefault{0, 0, 0, 0.7f};

// Asks for the full-screen mask but names no colour, so the mask falls back to its default. The
// counter shows how often the mask was applied to such a window, as each application asks for the
// colour once; the override in Red does not count.
class Masked : public UIWindow {
public:
    static inline int colourAsked = 0;
    Masked() { SetBgMaskType(BgMaskType::FullScreen); }
    std::optional<Engine::Color> BgMaskColor() const override {
        ++colourAsked;
        return std::nullopt;
    }
};
class Unmasked : public UIWindow {};
// Keeps the full-screen mask type from Masked but opts out, so the mask has to look past this
// window for another one.
class Ignoring : public Masked {
public:
    Ignoring() { SetIgnoreMask(true); }
};
class Red : public Masked {
public:
    std::optional<Engine::Color> BgMaskColor() const override { return kRed; }
};
// Shows the mask like Masked, but a click on the panel leaves this window open.
class NoAction : public Masked {
public:
    NoAction() { SetHasMaskClick(false); }
};

class WindowBgMaskTest : public Testing::BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        // The function-local static registers the types once per process, although SetUp runs
        // before every test.
        static const bool registered = [] {
            Framework::RegisterType<Masked, UIWindow>("WindowBgMaskTest.Masked");
            Framework::RegisterType<Unmasked, UIWindow>("WindowBgMaskTest.Unmasked");
            Framework::RegisterType<Ignoring, Masked>("WindowBgMaskTest.Ignoring");
            Framework::RegisterType<Red, Masked>("WindowBgMaskTest.Red");
            Framework::RegisterType<NoAction, Masked>("WindowBgMaskTest.NoAction");
            return true;
        }();
        (void)registered;
        // The counter is static and would otherwise carry calls over from the previous test.
        Masked::colourAsked = 0;
        Boot(SceneWithGroups(R"([{"Name": "Main", "Depth": 0}, {"Name": "Popup", "Depth": 3},
                                 {"Name": "Tips", "Depth": 5}, {"Name": "NetLock", "Depth": 1000}])",
                              R"(, "mScriptMode": 1)"));
        // Masked2 is a second asset for the class Masked, which lets a test hold two such windows
        // open under different asset names.
        for (const char* asset : {"Masked", "Masked2", "Unmasked", "Ignoring", "Red", "NoAction"}) {
            Engine::SceneObject& object = Engine::SceneObject::CreateTemplate(asset);
            object.AddComponent<Engine::UI::RectTransform>();
            Serve(asset, object);
        }
        // The mask as a scene authors it: its own canvas and raycaster, and
        // a full-screen panel, shown until the first window event.
        Engine::UI::RectTransform& maskRect = Stretch("BgMask", GroupRoot("Main"));
        Engine::SceneObject& maskObject = maskRect.GetSceneObject();
        // Kept inactive until its fields are assigned, so the mask goes active with its canvas,
        // panel, image and default colour in place.
        maskObject.SetActive(false);
        auto& canvas = maskObject.AddComponent<Engine::UI::Canvas>();
        maskObject.AddComponent<Engine::UI::PointerRaycaster>();
        Engine::UI::RectTransform& panelRect = Stretch("Panel", maskObject.GetTransform());
        panel = &panelRect.GetSceneObject();
        image = &panel->AddComponent<Engine::UI::Image>();
        mask = &maskObject.AddComponent<WindowBgMask>();
        mask->mCanvas = &canvas;
        mask->mBgMask1 = panel;
        mask->mBgMaskImage = image;
        mask->defaultColor = kDefault;
        maskObject.SetActive(true);
        eventSystem = &Engine::SceneObject::Create("EventSystem").AddComponent<Engine::UI::EventSystem>();
        pump.Step();
    }

    // The group has to exist, because the root is dereferenced without a check; a root of another
    // type throws std::bad_cast.
    Engine::Transform& GroupRoot(const std::string& group) {
        Framework::Object* root = nullptr;
        ui->GetGroupRoot(Framework::TypeOf<Engine::UI::RectTransform>(), group, root);
        return dynamic_cast<Engine::UI::RectTransform&>(*root).GetTransform();
    }
    // Runs two steps after opening so that the mask has caught up before the caller checks it. The
    // result is null when the window found is not a T, and the id is dropped, so tests that need
    // it call OpenWindow themselves.
    template <class T>
    T* Open(const std::string& asset, const std::string& group) {
        const int id = ui->OpenWindow<T>("main", asset, group);
        pump.Step(2);
        return dynamic_cast<T*>(ui->GetWindow(id));
    }
    bool Shown() const { return panel->ActiveSelf(); }
    Engine::Transform* MaskParent() const { return mask->GetTransform().Parent(); }
    int MaskOrder() const { return mask->mCanvas->SortingOrder(); }
    // Press and release hit the same point of the full-screen panel, so the pair counts as one
    // click.
    void ClickPanel() {
        eventSystem->PointerDown({540, 1200});
        eventSystem->PointerUp({540, 1200});
    }

    WindowBgMask* mask = nullptr;
    Engine::SceneObject* panel = nullptr;
    Engine::UI::Image* image = nullptr;
    Engine::UI::EventSystem* eventSystem = nullptr;
};

TEST_F(WindowBgMaskTest, ThePanelKeepsItsAuthoredStateUntilAWindowEvent) {
    EXPECT_TRUE(Shown());
    pump.Step(3);
    EXPECT_TRUE(Shown());
}

// Tips lies above Main, 5 against 0, yet its window is passed over. The later window in Main gets
// the mask while the one in Tips is still open.
TEST_F(WindowBgMaskTest, AWindowInTipsNeverGetsTheMask) {
    Open<Masked>("Masked", "Tips");
    EXPECT_FALSE(Shown());
    Masked* main = Open<Masked>("Masked2", "Main");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(MaskParent(), &GroupRoot("Main"));
    EXPECT_EQ(MaskOrder(), main->Depth() - 1);
}

TEST_F(WindowBgMaskTest, AWindowIgnoringTheMaskPassesItOn) {
    Masked* main = Open<Masked>("Masked", "Main");
    Open<Ignoring>("Ignoring", "Popup");
    // Served: the next window of a lower group.
    EXPECT_TRUE(Shown());
    EXPECT_EQ(MaskParent(), &GroupRoot("Main"));
    EXPECT_EQ(MaskOrder(), main->Depth() - 1);

    // Within one group: the window behind the front one.
    ui->CloseWindow(ui->GetWindow("main", "Ignoring", "Popup"));
    // Ignoring was closed so that it can be opened again in front of Masked2; the CurrentWindow
    // check confirms that order before the mask is examined.
    Masked* behind = Open<Masked>("Masked2", "Popup");
    Open<Ignoring>("Ignoring", "Popup");
    EXPECT_EQ(ui->GetGroup("Popup")->CurrentWindow(), ui->GetWindow("main", "Ignoring", "Popup"));
    EXPECT_EQ(MaskParent(), &GroupRoot("Popup"));
    EXPECT_EQ(MaskOrder(), behind->Depth() - 1);
}

// Having no mask differs from ignoring it: the unmasked front window is not skipped, so the masked
// one behind it does not get the mask back.
TEST_F(WindowBgMaskTest, AFrontWindowWithoutMaskHidesThePanel) {
    Open<Masked>("Masked", "Popup");
    EXPECT_TRUE(Shown());
    Open<Unmasked>("Unmasked", "Popup");
    EXPECT_FALSE(Shown());
    EXPECT_EQ(mask->MaskType(), BgMaskType::None);
}

TEST_F(WindowBgMaskTest, TheMaskSitsOneBelowTheWindowUnderItsGroupRoot) {
    Open<Masked>("Masked", "Popup");
    Masked* second = Open<Masked>("Masked2", "Popup");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Depth(), 1520);
    EXPECT_EQ(MaskOrder(), 1519);
    EXPECT_TRUE(mask->mCanvas->OverrideSorting());
    EXPECT_EQ(MaskParent(), &GroupRoot("Popup"));
    // With two windows open this expects index 1.
    EXPECT_EQ(mask->GetTransform().GetSiblingIndex(), ui->GetGroup("Popup")->WindowCount() - 1);
    // The move to a new parent must leave no offset or scaling behind, or the panel would no
    // longer cover the group's area.
    EXPECT_EQ(mask->GetTransform().LocalPosition(), (Engine::Vector3{0, 0, 0}));
    EXPECT_EQ(mask->GetTransform().LocalScale(), (Engine::Vector3{1, 1, 1}));
}

TEST_F(WindowBgMaskTest, ThePanelTakesTheWindowsColourOrTheDefault) {
    Open<Red>("Red", "Main");
    EXPECT_EQ(image->Color(), kRed);
    // The window in Popup takes the mask over from Red. Without a colour of its own it must bring
    // back the default, not keep the red.
    Open<Masked>("Masked", "Popup");
    EXPECT_EQ(image->Color(), kDefault);
}

TEST_F(WindowBgMaskTest, ClosingTheLastMaskedWindowHidesThePanelAtTheNextUpdate) {
    Masked* window = Open<Masked>("Masked", "Popup");
    EXPECT_TRUE(Shown());
    ui->CloseWindow(window);
    EXPECT_TRUE(Shown()) << "only the next update applies the event";
    pump.Step(2);
    EXPECT_FALSE(Shown());
}

TEST_F(WindowBgMaskTest, SeveralEventsInOneFrameAreAppliedOnce) {
    Open<Masked>("Masked", "Main");
    // Opening has already asked for the colour, so only the difference counts. Three events leave
    // it at before, the first step makes it before + 1, and the second step adds nothing because
    // the pending update is used up.
    const int before = Masked::colourAsked;
    for (int i = 0; i < 3; ++i) events->PublishNow(nullptr, Framework::UI::WindowBgMaskEventArgs::Create());
    EXPECT_EQ(Masked::colourAsked, before);
    pump.Step();
    EXPECT_EQ(Masked::colourAsked, before + 1);
    pump.Step();
    EXPECT_EQ(Masked::colourAsked, before + 1);
}

TEST_F(WindowBgMaskTest, AClickOnThePanelRunsTheWindowsMaskAction) {
    // Opened directly to keep the id, since the click closes the window and a pointer to it could
    // not be used afterwards.
    const int id = ui->OpenWindow<Masked>("main", "Masked", "Popup");
    pump.Step(2);
    ClickPanel();
    pump.Step(2);
    EXPECT_FALSE(ui->HasWindowOrInQueue(id)) << "the default action closes the window";
    EXPECT_FALSE(Shown());

    const int kept = ui->OpenWindow<NoAction>("main", "NoAction", "Popup");
    pump.Step(2);
    EXPECT_TRUE(Shown());
    ClickPanel();
    pump.Step(2);
    EXPECT_TRUE(ui->HasWindowOrInQueue(kept));
}

TEST_F(WindowBgMaskTest, DestroyedItLeavesNoHandlerOrClick) {
    Open<Masked>("Masked", "Main");
    auto* listener = panel->GetComponent<PointerEventListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->OnClick().Count(), 1u);
    // Destroys the mask component only; the panel and its listener stay, so the click count can
    // still be read and must drop from 1 to 0.
    Engine::Destroy(mask);
    pump.Step();
    EXPECT_EQ(listener->OnClick().Count(), 0u);
    // Events after it is gone reach nothing.
    Open<Unmasked>("Unmasked", "Popup");
    EXPECT_TRUE(Shown());
}

}  // namespace
}  // namespace EngineFramework
