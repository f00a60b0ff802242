/*
 * Boots the UI from scene text and checks what comes out: the manager with its groups, helper and
 * locker, then windows, opacity, safe area, border and canvas size. A test calls Boot with the
 * scene it wants before it uses ui or canvasHelper, and steps the pump where a result needs
 * frames. Small types defined here count their runs or live copies in static fields, which shows a
 * test what was run, kept or destroyed. Tests whose cases each need a fresh UI call TearDown and
 * SetUp themselves, so SetUp has to stand being run repeatedly.
 */
#include "platform/engine/object/LayerMask.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/ui/layout/CanvasGroup.h"
#include "support/ui/FakeUIHelper.h"
#include "ui/LoadDataResult.h"
#include "ui/engine/BootFixture.h"
#include "ui/engine/UIGroupHelperBase.h"
#include "ui/engine/UIManagerExtension.h"
#include "ui/engine/windows/UIWindow.h"
#include "ui/events/OpenWindowEventArgs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Framework::UI::BorderType;
using Framework::UI::LoadDataStatus;
using ::testing::ElementsAre;

// A window whose data step waits a frame and ends with `failNext`'s status.
class DataWindow : public UIWindow {
public:
    // Read when Step resumes after its frame, so it has to keep its value until then.
    static inline bool failNext = false;
    static inline int routinesRun = 0;

    bool IsLoadDataEnable() const override { return true; }
    std::unique_ptr<Framework::IRoutine> OnLoadData(Framework::UI::LoadDataResult* result, std::any) override {
        return std::make_unique<Engine::Routine>(Step(result));
    }

private:
    // Static, so the waiting routine holds on to result alone and not to the window. A success
    // sets no status: the one that result starts with already counts as success.
    static Engine::Routine Step(Framework::UI::LoadDataResult* result) {
        co_await Engine::NextFrame();
        ++routinesRun;
        if (failNext) result->SetStatus(LoadDataStatus::Failure);
    }
};

// Adds nothing to UIWindow, and so stands for a window without a data step: its load reports back
// at once.
class PlainWindow : public UIWindow {};

// Counts its live copies, to show which copies are destroyed.
class Counted : public Engine::Behaviour {
public:
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

// A UI helper that is no engine component; counts its live copies.
class PlainHelper : public Framework::Object, public Framework::Testing::FakeUIHelper {
public:
    static inline int alive = 0;
    PlainHelper() : FakeUIHelper(nullptr, nullptr) { ++alive; }
    ~PlainHelper() override { --alive; }
};

// Keeps the calls in order, so that a test can compare the sequence and not just the counts.
class RecordingCameraController final : public Framework::UI::ISceneCameraController {
public:
    void PushMainSceneRenderingDisabled() override { calls.push_back("push"); }
    void PopMainSceneRenderingDisabled() override { calls.push_back("pop"); }
    std::vector<std::string> calls;
};

class UIBootstrapTest : public Testing::BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        // SetUp runs for each test and again between cases; the static lets the types be
        // registered once per process.
        static const bool registered = [] {
            Framework::RegisterType<DataWindow, UIWindow>("UIBootstrapTest.DataWindow");
            Framework::RegisterType<PlainWindow, UIWindow>("UIBootstrapTest.PlainWindow");
            Framework::RegisterType<Counted, Engine::Behaviour>("UIBootstrapTest.Counted");
            Framework::RegisterType<PlainHelper, Framework::Object, Framework::UI::IUIHelper>(
                "UIBootstrapTest.PlainHelper");
            return true;
        }();
        (void)registered;
        // The counters are static and opened outlives a restart by hand, so values from the last
        // run would otherwise leak into the next.
        DataWindow::failNext = false;
        DataWindow::routinesRun = 0;
        opened.clear();
        events->Subscribe(Framework::UI::OpenWindowEventArgs::EventId(),
                          Framework::MakeDelegate<&UIBootstrapTest::OnOpenWindow>(this));
    }
    void OnOpenWindow(Framework::Object*, Framework::Event::IEventArgs& e) {
        opened.push_back(static_cast<Framework::UI::OpenWindowEventArgs&>(e).Window());
    }
    Engine::SceneObject& GroupObject(const std::string& name) {
        Framework::Object* root = nullptr;
        EXPECT_TRUE(ui->GetGroupRoot(Framework::TypeOf<Engine::UI::RectTransform>(), name, root));
        return dynamic_cast<Engine::UI::RectTransform&>(*root).GetSceneObject();
    }

    std::vector<Framework::UI::IUIWindow*> opened;
};

TEST_F(UIBootstrapTest, TheSceneSetsUpManagerGroupsHelperAndLocker) {
    // The added text starts with a comma because it is joined to the fields the scene already has.
    // Load mode 1 comes out as UnLock and script mode 1 as Dynamic.
    Boot(Scene(true, R"(, "mCapacity": 3, "mLoadMode": 1, "mScriptMode": 1)"));

    EXPECT_EQ(ui->Capacity(), 3);
    EXPECT_EQ(ui->UILoadMode(), Framework::UI::UILoadMode::UnLock);
    EXPECT_EQ(ui->ScriptMode(), Framework::UI::UIScriptMode::Dynamic);
    ASSERT_NE(canvasHelper, nullptr);
    EXPECT_EQ(&canvasHelper->GetSceneObject(), Engine::SceneObject::Find("UIRoot"));
    EXPECT_EQ(UIManagerExtension::GetUIRoot(ui), canvasHelper->Root.Get());
    EXPECT_EQ(UIManagerExtension::GetUICamera(ui), canvasHelper->Camera.Get());
    EXPECT_EQ(canvasHelper->baseScaler->ReferenceResolution(), (Engine::Vector2{720, 1280}));

    ASSERT_EQ(ui->GroupCount(), 2);
    for (const std::string name : {"Main", "NetLock"}) {
        SCOPED_TRACE(name);
        Engine::SceneObject& object = GroupObject(name);
        EXPECT_EQ(object.Name(), "Group-" + name);
        EXPECT_EQ(object.Layer(), Engine::LayerMask::NameToLayer("UI"));
        EXPECT_EQ(object.GetTransform().Parent(), &canvasHelper->GetTransform());
        auto* rect = object.GetComponent<Engine::UI::RectTransform>();
        EXPECT_EQ(rect->AnchorMin(), (Engine::Vector2{0, 0}));
        EXPECT_EQ(rect->AnchorMax(), (Engine::Vector2{1, 1}));
        EXPECT_EQ(rect->SizeDelta(), (Engine::Vector2{0, 0}));
        EXPECT_NE(object.GetComponent<Engine::UI::Canvas>(), nullptr);
        EXPECT_NE(object.GetComponent<Engine::UI::PointerRaycaster>(), nullptr);
    }
    EXPECT_EQ(ui->GetGroup("NetLock")->Depth(), 1000);

    // The locker's root is the "NetLock" group's rectangle.
    Engine::SceneObject& flag = Engine::SceneObject::CreateTemplate("Flag");
    flag.AddComponent<Engine::UI::RectTransform>();
    UINetLocker::SetFullScreenLoadingFlagTemplate(&flag);
    // The lock is requested through the static interface and then found as a component on the
    // group's object, which shows that both are the same locker.
    EXPECT_TRUE(UINetLocker::Impl().AddFullScreenLock(5, nullptr));
    auto* locker = GroupObject("NetLock").GetComponent<UINetLocker>();
    ASSERT_NE(locker, nullptr);
    EXPECT_EQ(locker->LockCount(), 1);
}

TEST_F(UIBootstrapTest, WithoutANetLockGroupTheFullScreenLockIsRefused) {
    // The flag template is supplied here, so the refusal is due to the missing group and not to a
    // missing template.
    Engine::SceneObject& flag = Engine::SceneObject::CreateTemplate("Flag");
    flag.AddComponent<Engine::UI::RectTransform>();
    Boot(Scene(false), [&](UIComponent& c) { c.fullScreenLoadingFlagTemplate = &flag; });
    EXPECT_FALSE(UINetLocker::Impl().AddFullScreenLock(5, nullptr));
    EXPECT_FALSE(UINetLocker::IsFullscreenLocked());
}

TEST_F(UIBootstrapTest, AGroupHelperTypeThatIsNoGroupHelperAddsNoGroup) {
    // A name that no type has, a type of the wrong kind and an empty name must all leave the
    // groups out, while the UI helper is still made.
    for (const std::string name : {"Nowhere.Helper", "EngineFramework.CanvasUIHelper", ""}) {
        SCOPED_TRACE(name);
        Boot(Scene(true, R"(, "mUIGroupHelperTypeName": ")" + name + "\""));
        EXPECT_EQ(ui->GroupCount(), 0);
        EXPECT_NE(canvasHelper, nullptr);
        // Restarted by hand so that each case boots afresh. Ending on SetUp leaves a live fixture
        // for the TearDown that GoogleTest runs after the body.
        TearDown();
        SetUp();
    }
}

// The scene that set the UI up may go while the manager lives on.
TEST_F(UIBootstrapTest, AHelperThatIsNoComponentLivesAsLongAsTheManagerUsesIt) {
    Boot(Scene(true, R"(, "mUIHelperTypeName": "UIBootstrapTest.PlainHelper")"));
    auto* helper = dynamic_cast<PlainHelper*>(ui->GetUIHelper());
    ASSERT_NE(helper, nullptr);
    // The destruction takes effect with the next step. After that the manager's use is what keeps
    // the helper alive, and Lock must still reach it. Shutdown ends its life, so helper may not be
    // touched past that point.
    Engine::Destroy(Engine::SceneObject::Find("Entry"));
    pump.Step();
    ASSERT_EQ(Engine::FindComponent<UIComponent>(), nullptr);
    ASSERT_EQ(PlainHelper::alive, 1);
    ui->Lock();
    EXPECT_EQ(helper->lockUI, 1);
    ui->UnLock();
    Framework::FrameworkManager::Shutdown();
    EXPECT_EQ(PlainHelper::alive, 0);
}

TEST_F(UIBootstrapTest, AWindowOpensFromItsTemplateThroughTheManager) {
    struct Case {
        bool fail;
        std::size_t events;
        bool active;
    };
    // A failing data step still runs once, yet no open event follows it, so the expected event
    // count is 0.
    for (const Case c : {Case{false, 1, true}, Case{true, 0, false}}) {
        SCOPED_TRACE(c.fail);
        Boot(Scene());
        Template<DataWindow>("Shop");
        DataWindow::failNext = c.fail;
        ui->OpenWindow<DataWindow>("main", "Shop", "Main");
        pump.Step(3);

        EXPECT_EQ(DataWindow::routinesRun, 1);
        ASSERT_EQ(opened.size(), c.events);
        if (!c.fail) {
            auto* window = dynamic_cast<DataWindow*>(opened[0]);
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->GetSceneObject().ActiveSelf());
            EXPECT_EQ(window->GetTransform().Parent(), &GroupObject("Main").GetTransform());
            auto* rect = window->GetComponent<Engine::UI::RectTransform>();
            EXPECT_EQ(rect->AnchorMax(), (Engine::Vector2{1, 1}));
            EXPECT_EQ(rect->OffsetMin(), (Engine::Vector2{0, 0}));
            EXPECT_EQ(rect->OffsetMax(), (Engine::Vector2{0, 0}));
            EXPECT_EQ(window->Camera(), canvasHelper->Camera.Get());
            EXPECT_EQ(window->OpenWindowSound(), "Ding");
            EXPECT_THAT(plays, ElementsAre(::testing::HasSubstr("Ding")));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(UIBootstrapTest, TheDataStepReportsItsOutcomeOnce) {
    struct Case {
        bool dataStep;
        bool fail;
        bool success;
        bool activeAtCallback;
        int framesToCallback;
    };
    // Without a data step the callback comes before a frame has passed; with one it comes a frame
    // later. Success finds the object already active, failure finds it still inactive.
    const Case cases[] = {{false, false, true, true, 0}, {true, false, true, true, 1}, {true, true, false, false, 1}};
    Boot(Scene());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataStep << c.fail);
        Engine::SceneObject& object = Engine::SceneObject::Create("Window");
        object.SetActive(false);
        UIWindow* window = c.dataStep ? static_cast<UIWindow*>(&object.AddComponent<DataWindow>())
                                      : &object.AddComponent<PlainWindow>();
        window->Init(object, "main", "Window");
        DataWindow::failNext = c.fail;
        std::vector<std::pair<bool, bool>> calls;  // success, active
        canvasHelper->LoadData(
            window,
            [&](Framework::UI::IUIWindow* w, std::any info, bool success) {
                EXPECT_EQ(w, window);
                EXPECT_EQ(std::any_cast<int>(info), 7);
                // The active state is recorded inside the callback, because the order matters: the
                // window has to be switched on before success is reported.
                calls.emplace_back(success, object.ActiveSelf());
            },
            std::any(7), std::any());
        pump.Step(c.framesToCallback);
        EXPECT_THAT(calls, ElementsAre(std::pair{c.success, c.activeAtCallback}));
        pump.Step(2);
        EXPECT_EQ(calls.size(), 1u);
    }
}

TEST_F(UIBootstrapTest, ScriptModesPickTheWindowAndDestroyACopyWithoutOne) {
    struct Case {
        int scriptMode;
        bool templateHasWindow;
        const Framework::Type* requested;
        bool window;
    };
    // Mode 0 takes the window from the template's copy and fails when there is none. Mode 1 adds
    // the requested type to the copy, so a bare template works for PlainWindow, but Counted is no
    // window and is refused.
    const Case cases[] = {
        {0, true, &Framework::TypeOf<PlainWindow>(), true},
        {0, false, &Framework::TypeOf<PlainWindow>(), false},
        {1, false, &Framework::TypeOf<PlainWindow>(), true},
        {1, false, &Framework::TypeOf<Counted>(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scriptMode << c.templateHasWindow << c.requested->Name());
        Boot(Scene(true, R"(, "mScriptMode": )" + std::to_string(c.scriptMode)));
        Engine::SceneObject& shop = Engine::SceneObject::CreateTemplate("Shop");
        shop.AddComponent<Engine::UI::RectTransform>();
        shop.AddComponent<Counted>();
        if (c.templateHasWindow) shop.AddComponent<PlainWindow>();
        Serve("Shop", shop);
        Framework::Asset::AssetHandle* handle = canvasHelper->LoadUIAsset("main", "Shop", {});
        Framework::UI::IUIWindow* made = canvasHelper->CreateUIWindow(c.requested, handle);
        // Released before the checks, so the window has to manage without the caller's hold on the
        // asset.
        handle->Release();
        EXPECT_EQ(made != nullptr, c.window);
        pump.Step();
        // Counted sits on the template, so 1 is the template alone and 2 adds the surviving copy.
        // SetUp doesn't reset this count, so the numbers also rely on TearDown having destroyed
        // the objects of the case before.
        EXPECT_EQ(Counted::alive, c.window ? 2 : 1);  // the template and its copy
        if (auto* window = dynamic_cast<PlainWindow*>(made)) {
            EXPECT_FALSE(window->GetSceneObject().ActiveSelf());
            EXPECT_EQ(window->AssetName(), "Shop");
            EXPECT_EQ(window->PackageName(), "main");
            // Attached: it runs routines once active.
            window->SetActive(true);
            int steps = 0;
            // The lambda captures nothing and takes the counter as an argument: arguments are kept
            // in the coroutine's own state, while captures would belong to a closure that is gone
            // after this statement. The routine runs to its end inside StartRoutine, so no step is
            // needed before the check.
            window->StartRoutine([](int& n) -> Engine::Routine {
                ++n;
                co_return;
            }(steps));
            EXPECT_EQ(steps, 1);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(UIBootstrapTest, GroupOpacityAllowsInputOnlyAboveNinetyNinePercent) {
    Boot(Scene());
    Framework::UI::IUIGroup* main = ui->GetGroup("Main");
    auto* canvasGroup = GroupObject("Main").GetComponent<Engine::UI::CanvasGroup>();
    ASSERT_NE(canvasGroup, nullptr);
    EXPECT_FLOAT_EQ(main->Alpha(), 1);
    EXPECT_TRUE(canvasGroup->Interactable());
    // The limit itself is excluded: 0.99 blocks input and 0.995 allows it. The alpha is passed on
    // unchanged in either case.
    for (const auto& [alpha, interactable] : {std::pair{0.99f, false}, {0.995f, true}, {0.0f, false}, {1.0f, true}}) {
        SCOPED_TRACE(alpha);
        main->SetAlpha(alpha);
        EXPECT_FLOAT_EQ(main->Alpha(), alpha);
        EXPECT_FLOAT_EQ(canvasGroup->Alpha(), alpha);
        EXPECT_EQ(canvasGroup->Interactable(), interactable);
    }
}

TEST_F(UIBootstrapTest, SafeAreaFractionsComeFromTheDevice) {
    struct Case {
        const char* device;
        Engine::Display display;
        float left, right, top, bottom;
    };
    // The rectangles are x, y, width and height, with y counted from the bottom. In the home bar
    // case the area ends at 50 + 2250 = 2300, which leaves 100 of 2400 at the top and 50 at the
    // bottom.
    const Case cases[] = {
        {"notch on top", {1080, 2400, {0, 0, 1080, 2300}}, 0, 0, 100.0f / 2400, 0},
        {"notch and home bar", {1080, 2400, {0, 50, 1080, 2250}}, 0, 0, 100.0f / 2400, 50.0f / 2400},
        {"landscape, notch on the left",
         {2400, 1080, {100, 0, 2300, 1080}, Engine::ScreenOrientation::LandscapeLeft}, 100.0f / 2400, 0, 0, 0},
        {"landscape, both sides",
         {2400, 1080, {100, 0, 2200, 1080}, Engine::ScreenOrientation::LandscapeLeft}, 100.0f / 2400,
         100.0f / 2400, 0, 0},
    };
    Boot(Scene());
    // Until SetSafeAreaAdapter has run, all four sides read 0.
    for (const BorderType side : {BorderType::Top, BorderType::Bottom, BorderType::Left, BorderType::Right}) {
        EXPECT_EQ(ui->GetSafeAreaPercent(side), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Engine::Screen::SetDisplay(c.display);
        // Any side computes all four.
        canvasHelper->SetSafeAreaAdapter(BorderType::Left);
        EXPECT_FLOAT_EQ(canvasHelper->GetSafeAreaPercent(BorderType::Left), c.left);
        EXPECT_FLOAT_EQ(canvasHelper->GetSafeAreaPercent(BorderType::Right), c.right);
        EXPECT_FLOAT_EQ(canvasHelper->GetSafeAreaPercent(BorderType::Top), c.top);
        EXPECT_FLOAT_EQ(canvasHelper->GetSafeAreaPercent(BorderType::Bottom), c.bottom);
        EXPECT_EQ(canvasHelper->GetSafeAreaPercent(BorderType::None), 0);
    }
}

TEST_F(UIBootstrapTest, SetBorderMovesOneAnchorOfTheRoot) {
    struct Case {
        BorderType side;
        Engine::Vector2 min, max;
    };
    // Bottom and left borders raise the minimum anchor from 0 to 0.05; top and right borders lower
    // the maximum from 1 to 0.95.
    const Case cases[] = {
        {BorderType::Top, {0, 0}, {1, 0.95f}},
        {BorderType::Bottom, {0, 0.05f}, {1, 1}},
        {BorderType::Left, {0.05f, 0}, {1, 1}},
        {BorderType::Right, {0, 0}, {0.95f, 1}},
        {BorderType::None, {0, 0}, {1, 1}},
    };
    Boot(Scene());
    Engine::UI::RectTransform* root = canvasHelper->Root.Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.side));
        // SetBorder changes one anchor component and leaves the others, so without this reset the
        // borders of earlier cases would still show.
        root->SetAnchorMin({0, 0});
        root->SetAnchorMax({1, 1});
        ui->SetBorder(c.side, 0.05f);
        EXPECT_FLOAT_EQ(root->AnchorMin().x, c.min.x);
        EXPECT_FLOAT_EQ(root->AnchorMin().y, c.min.y);
        EXPECT_FLOAT_EQ(root->AnchorMax().x, c.max.x);
        EXPECT_FLOAT_EQ(root->AnchorMax().y, c.max.y);
    }
}

TEST_F(UIBootstrapTest, CanvasSizeIsTheScalersRectangle) {
    struct Case {
        int width, height;
        float match;
        int canvasWidth, canvasHeight;
    };
    // Reference 720 x 1280.
    const Case cases[] = {{1080, 2400, 0, 720, 1600}, {1080, 2400, 1, 576, 1280}, {1000, 2000, 0, 720, 1440}};
    Boot(Scene());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        Engine::Screen::SetResolution(c.width, c.height, true);
        // Match 0 keeps the reference width, so 1080 x 2400 gives a height of 2400 * 720 / 1080 =
        // 1600. Match 1 keeps the reference height and gives a width of 1080 * 1280 / 2400 = 576.
        canvasHelper->baseScaler->SetMatchWidthOrHeight(c.match);
        EXPECT_EQ(canvasHelper->GetCanvasWidth(), c.canvasWidth);
        EXPECT_EQ(canvasHelper->GetCanvasHeight(), c.canvasHeight);
        const auto [w, h] = canvasHelper->GetScalerBaseSize();
        EXPECT_EQ(static_cast<int>(w), c.canvasWidth);
        EXPECT_EQ(static_cast<int>(h), c.canvasHeight);
    }
    // Without a scaler there is no size.
    CanvasUIHelper& bare = Engine::SceneObject::Create("Bare").AddComponent<CanvasUIHelper>();
    EXPECT_EQ(bare.GetCanvasWidth(), 0);
    EXPECT_EQ(bare.GetCanvasHeight(), 0);
}

TEST_F(UIBootstrapTest, TheUIRootAnswersOnlyAsARectangle) {
    Boot(Scene());
    auto node = ui->GetUIHelper()->GetUIRoot<Engine::UI::RectTransform>();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Target(), canvasHelper->Root.Get());
    // The root belongs to no group and no window, hence the empty name and the id 0.
    EXPECT_EQ(node->GroupName(), "");
    EXPECT_EQ(node->WindowId(), 0);
    // The request has to name RectTransform itself; Canvas and Transform both get null.
    EXPECT_EQ(ui->GetUIHelper()->GetUIRoot<Engine::UI::Canvas>(), nullptr);
    EXPECT_EQ(ui->GetUIHelper()->GetUIRoot<Engine::Transform>(), nullptr);
}

TEST_F(UIBootstrapTest, InputLockShowsTheBlockerAndSceneRenderingGoesThroughTheController) {
    Boot(Scene());
    Engine::SceneObject* mask = canvasHelper->EventMask.Get();
    canvasHelper->LockUI();
    EXPECT_TRUE(mask->ActiveSelf());
    canvasHelper->UnLockUI();
    EXPECT_FALSE(mask->ActiveSelf());

    // None registered: nothing to switch.
    canvasHelper->PushNoNeedSceneRendering();
    // The push made before registration isn't kept for later: the controller sees just the one
    // pair that follows.
    RecordingCameraController controller;
    Framework::Utility::SetInterfaceSingleton<Framework::UI::ISceneCameraController>(&controller);
    canvasHelper->PushNoNeedSceneRendering();
    canvasHelper->PopPushNoNeedSceneRendering();
    EXPECT_THAT(controller.calls, ElementsAre("push", "pop"));
}

}  // namespace
}  // namespace EngineFramework
