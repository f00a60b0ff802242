/*
 * Exercises a window's life: opening, sorting depth, animation clips, the input lock held while a
 * clip plays, closing and release. The fixture starts the framework managers with a fake UI helper
 * and counts the open-complete and close events. Windows are built directly on scene objects and
 * driven by calling Init, Open, Close and Release in that order. Clip timings run on the frame
 * pump, so each test advances time and then compares the lock, the events and the window's state.
 */
#include "ui/engine/windows/UIWindow.h"

#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/objectpool/IObjectPoolManager.h"
#include "framework/timer/ITimerManager.h"
#include "platform/ui/UILayerFixture.h"
#include "support/FramePump.h"
#include "support/ui/FakeUIHelper.h"
#include "ui/IUIManager.h"
#include "ui/events/CloseWindowEventArgs.h"
#include "ui/events/WindowOpenAnimationCompleteEventArgs.h"
#include "ui/engine/UIEngineTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Framework::FrameworkManager;
using Framework::UI::UILoadMode;
using ::testing::ElementsAre;
using namespace std::chrono_literals;

// A template over the base class gives plain and full windows the same switches and the same
// record of closes.
template <class Base>
class TestWindowOf : public Base {
public:
    // Has to be set before Open, because OnOpen is where it is copied into the window.
    bool forbid = false;
    bool lockOnOpen = true;
    bool IsLockOnOpenAnimation() const override { return lockOnOpen; }
    std::vector<std::string> closes;

protected:
    void OnOpen(const std::any&) override {
        // Setting the flag this late still works, because OnOpen runs before the open clip is
        // started. The this-> is needed since the base class depends on the template argument.
        if (forbid) this->mForbiddenAnimation = true;
    }
    void OnClose() override { closes.push_back("OnClose"); }
};

using TestWindow = TestWindowOf<UIWindow>;
using TestFullWindow = TestWindowOf<FullWindow>;

class UIWindowTest : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
        // A function-local static runs the registration once per process, while SetUp runs for
        // each test and would register the same names again.
        static const bool registered = [] {
            Framework::RegisterType<TestWindow, UIWindow>("UIWindowTest.TestWindow");
            Framework::RegisterType<TestFullWindow, FullWindow>("UIWindowTest.TestFullWindow");
            return true;
        }();
        (void)registered;
        events = FrameworkManager::CreateManager<Framework::Event::IEventManager>();
        timers = FrameworkManager::CreateManager<Framework::ITimerManager>();
        FrameworkManager::CreateManager<Framework::ObjectPool::IObjectPoolManager>();
        ui = FrameworkManager::CreateManager<Framework::UI::IUIManager>();
        FrameworkManager::InitDone();
        helper = std::make_unique<Framework::Testing::FakeUIHelper>(nullptr, &trace);
        // The manager gets a plain pointer while the fixture keeps ownership, so the helper must
        // outlive the manager.
        ui->SetUIHelper(helper.get());
        events->Subscribe(Framework::UI::WindowOpenAnimationCompleteEventArgs::EventId(),
                          Framework::MakeDelegate<&UIWindowTest::OnOpened>(this));
        events->Subscribe(Framework::UI::CloseWindowEventArgs::EventId(),
                          Framework::MakeDelegate<&UIWindowTest::OnClosed>(this));
    }
    void TearDown() override {
        Engine::Reset();
        FrameworkManager::Shutdown();
        // Freed only after Shutdown, since the UI manager holds a raw pointer to the helper until
        // then.
        helper.reset();
        UILayerFixture::TearDown();
    }
    void OnOpened(Framework::Object*, Framework::Event::IEventArgs&) { ++opened; }
    void OnClosed(Framework::Object*, Framework::Event::IEventArgs& e) {
        // The cast relies on this handler being subscribed only under the close event's id.
        closedIds.push_back(static_cast<Framework::UI::CloseWindowEventArgs&>(e).WindowId());
    }

    template <class W = TestWindow>
    W& MakeWindow(const std::string& asset, std::vector<std::pair<std::string, float>> clips = {}) {
        auto& object = Engine::SceneObject::Create(asset);
        object.AddComponent<Engine::UI::RectTransform>();
        // Without clips the object gets no Animation component at all, which is the case of a
        // window that opens at once. Clips are added before Init, so they are in place when the
        // window is set up.
        if (!clips.empty()) {
            auto& animation = object.AddComponent<Engine::UI::Animation>();
            for (auto& [name, length] : clips) animation.AddClip(name, length);
        }
        W& window = object.AddComponent<W>();
        window.Init(object, "main", asset);
        return window;
    }

    Framework::Event::IEventManager* events = nullptr;
    Framework::ITimerManager* timers = nullptr;
    Framework::UI::IUIManager* ui = nullptr;
    std::vector<std::string> trace;
    std::unique_ptr<Framework::Testing::FakeUIHelper> helper;
    // Each frame is 100 ms, so the tests check on either side of a clip's end rather than exactly
    // on it.
    Framework::Testing::FramePump pump{clock, 100ms};
    int opened = 0;
    std::vector<int> closedIds;
};

TEST_F(UIWindowTest, SortingOrdersAreWrittenFromTheAuthoredOnes) {
    auto& object = Engine::SceneObject::Create("Shop");
    object.AddComponent<Engine::UI::RectTransform>();
    auto& inner = Engine::UI::Testing::UILayerFixture::Rect("Inner", &object.GetTransform());
    auto& canvas = inner.GetSceneObject().AddComponent<Engine::UI::Canvas>();
    // Set before the window is added, so 5 is the authored order that each depth offset is added
    // to.
    canvas.SetSortingOrder(5);
    inner.GetSceneObject().SetActive(false);  // inactive canvases count too
    TestWindow& window = object.AddComponent<TestWindow>();
    window.Init(object, "main", "Shop");
    std::vector<int> offsets;
    auto token = window.DepthChangeEvent().Add([&](int offset) { offsets.push_back(offset); });
    (void)token;

    window.Open(4, nullptr, {});
    window.DepthChanged(2, 3);
    EXPECT_TRUE(canvas.OverrideSorting());
    // The numbers fit 500 per group step and 20 per window step: 2 * 500 + (3 - 1) * 20 = 1040,
    // plus the authored 5 gives 1045.
    EXPECT_EQ(canvas.SortingOrder(), 1045);
    EXPECT_EQ(window.Depth(), 1040);
    canvas.SetSortingOrder(7);
    window.DepthChanged(2, 3);  // same offset: nothing written
    EXPECT_EQ(canvas.SortingOrder(), 7);
    window.DepthChanged(0, 26);  // a 26th window reaches the next group's band
    // 25 * 20 = 500, plus the authored 5. The 7 written in between is ignored and the earlier 1045
    // is not built upon, so repeated changes cannot add up.
    EXPECT_EQ(canvas.SortingOrder(), 505);
    window.Close();
    EXPECT_EQ(window.Depth(), INT_MIN);
    // Closing resets the depth to INT_MIN, so the same offset now counts as a change and is
    // written again.
    window.DepthChanged(0, 26);
    EXPECT_EQ(canvas.SortingOrder(), 505);
    // Four calls give three events: the repeated (2, 3) raised none, while the repeat after the
    // close did.
    EXPECT_THAT(offsets, ElementsAre(1040, 500, 500));
    window.Release();
}

TEST_F(UIWindowTest, TheOpenAnimationHoldsTheLockForItsClip) {
    struct Case {
        UILoadMode mode;
        bool lockOnOpen;
        bool locks;
    };
    // The input is locked only when the manager is in Lock mode and the window asks for it. The
    // other two cases each take away one condition.
    for (const Case& c : {Case{UILoadMode::Lock, true, true}, Case{UILoadMode::UnLock, true, false},
                          Case{UILoadMode::Lock, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.lockOnOpen);
        ui->SetUILoadMode(c.mode);
        opened = 0;
        auto& window = MakeWindow("Shop", {{"A_UI_Shop_Open", 0.5f}});
        window.lockOnOpen = c.lockOnOpen;
        window.Open(1, nullptr, {});
        EXPECT_THAT(window.Animation()->Played(), ElementsAre("A_UI_Shop_Open"));
        EXPECT_EQ(ui->IsLocked(), c.locks);
        // 0.4 s is inside the 0.5 s clip and the next run ends at 0.6 s, after it. The
        // open-complete event comes at the end of the clip even when nothing was locked.
        pump.Run(400ms);
        EXPECT_EQ(ui->IsLocked(), c.locks);
        EXPECT_EQ(opened, 0);
        pump.Run(200ms);
        EXPECT_FALSE(ui->IsLocked());
        EXPECT_EQ(opened, 1);
        window.Close(false, false);
        window.Release();
    }
}

TEST_F(UIWindowTest, AClosedOpeningGivesItsLockBackAndNeverOpens) {
    auto& window = MakeWindow("Shop", {{"A_UI_Shop_Open", 0.5f}});
    window.Open(3, nullptr, {});
    ASSERT_TRUE(ui->IsLocked());
    pump.Run(200ms);
    window.Close(false, true);  // no close clip: closes at once
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_EQ(window.Id(), -1);
    // The event still carries id 3 although the window's own id is already back to -1.
    EXPECT_THAT(closedIds, ElementsAre(3));
    // Runs well past the 0.5 s mark, where a timer left from the opening would report the window
    // as open or unlock a second time.
    pump.Run(1000ms);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(ui->IsLocked());
    window.Release();
}

// Game code may close a window directly more than once; only the first
// close gives back the count its opening took, not one another holder took.
TEST_F(UIWindowTest, ARepeatedDirectCloseGivesBackOnlyItsOwnLock) {
    auto& window = MakeWindow("Shop", {{"A_UI_Shop_Open", 0.5f}});
    window.Open(3, nullptr, {});
    ASSERT_TRUE(ui->IsLocked());
    // Stands for another holder, so the lock count is now 2: one from the opening and one from
    // here.
    ui->Lock();
    window.Close();
    EXPECT_TRUE(ui->IsLocked());
    window.Close();
    EXPECT_TRUE(ui->IsLocked());
    // The opening's clip would have ended by now; its timer must not take the other holder's count
    // either.
    pump.Run(1000ms);
    EXPECT_TRUE(ui->IsLocked());
    ui->UnLock();
    EXPECT_FALSE(ui->IsLocked());
    window.Release();
}

TEST_F(UIWindowTest, ClipsAreChosenOwnFirstThenCommon) {
    auto& common = MakeWindow("Bag", {{"Common_Open", 0.2f}, {"Other", 1.0f}});
    // The window has no clip named "A_UI_Bag_Open", so the common name is played instead, although
    // the getter goes on reporting the own one.
    common.SetOpenWindowAnimation("Common_Open");
    EXPECT_EQ(common.OpenWindowAnimation(), "A_UI_Bag_Open");  // the getter names the own clip
    common.Open(1, nullptr, {});
    EXPECT_THAT(common.Animation()->Played(), ElementsAre("Common_Open"));
    pump.Run(300ms);
    EXPECT_EQ(opened, 1);

    auto& bare = MakeWindow("Plain");
    bare.Open(2, nullptr, {});
    EXPECT_EQ(opened, 2);  // no clip: opened at once

    auto& forbidden = MakeWindow("Quiet", {{"A_UI_Quiet_Open", 0.1f}});
    forbidden.forbid = true;
    forbidden.Open(3, nullptr, {});
    pump.Run(500ms);
    // A forbidden animation skips the clip, the lock and the open-complete event, so the count
    // stays at 2.
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_TRUE(forbidden.Animation()->Played().empty());

    // Reopening an open window replaces its data and raises the open-complete event again.
    bare.ReOpen(std::any(5));
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(std::any_cast<int>(bare.Data()), 5);
    for (TestWindow* window : {&common, &bare, &forbidden}) {
        window->Close(false, false);
        window->Release();
    }
}

// A close clip keeps the window open for two clip lengths, with the input
// locked in Lock mode, then the final close runs once.
TEST_F(UIWindowTest, ACloseClipDelaysTheFinalClose) {
    auto& window = MakeWindow("Shop", {{"A_UI_Shop_Close", 0.3f}});
    window.Open(9, nullptr, {});
    window.Close(true, true);
    EXPECT_TRUE(window.IsOpened());
    // The window has no open clip, so this lock can only come from the closing.
    EXPECT_TRUE(ui->IsLocked());
    // Two lengths of 0.3 s make 0.6 s: at 0.5 s the window is still open, and at 0.7 s it has
    // closed.
    pump.Run(500ms);
    EXPECT_TRUE(window.IsOpened());
    EXPECT_THAT(closedIds, ::testing::IsEmpty());
    pump.Run(200ms);
    EXPECT_FALSE(window.IsOpened());
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_THAT(closedIds, ElementsAre(9));
    EXPECT_THAT(window.closes, ElementsAre("OnClose"));
    pump.Run(1000ms);
    EXPECT_THAT(window.closes, ElementsAre("OnClose"));
    window.Release();
}

TEST_F(UIWindowTest, AReleaseDuringTheCloseClipGivesTheLockBack) {
    auto& window = MakeWindow("Shop", {{"A_UI_Shop_Close", 0.3f}});
    window.Open(2, nullptr, {});
    window.Close(false, true);
    ASSERT_TRUE(ui->IsLocked());
    // No time has passed since the close began, so the release itself must return the lock instead
    // of waiting for the clip.
    window.Release();
    EXPECT_FALSE(ui->IsLocked());
}

TEST_F(UIWindowTest, ControlsAreFoundByPathAndIndex) {
    auto& window = MakeWindow("Shop");
    auto& list = Rect("List", &window.GetTransform());
    std::vector<Engine::UI::RectTransform*> items;
    for (int i = 0; i < 3; ++i) items.push_back(&Rect("Item", &list.GetTransform()));
    // A fourth child with another name, which an index that counted all children would reach.
    Rect("Other", &list.GetTransform());
    // Opened before the lookups, because the controls found carry the window's id.
    window.Open(6, nullptr, {});

    auto first = window.FindUICtrl<Engine::UI::RectTransform>("List/Item", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Target(), items[0]);
    EXPECT_EQ(first->WindowId(), 6);
    auto third = window.FindUICtrl<Engine::UI::RectTransform>("List/Item", 2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Target(), items[2]);
    // The index counts only children that match the name, so 3 is out of range and does not fall
    // on "Other". An unknown path gives null as well.
    EXPECT_EQ(window.FindUICtrl<Engine::UI::RectTransform>("List/Item", 3), nullptr);
    EXPECT_EQ(window.FindUICtrl<Engine::UI::RectTransform>("List/Missing", 0), nullptr);
    // A blank path stands for the window's own object.
    auto own = window.FindUICtrl<Engine::UI::RectTransform>(" ", 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Target(), window.Transform());
    // "List" exists but has no Canvas, so a path that is found with the wrong component also gives
    // null.
    EXPECT_EQ(window.FindUICtrl<Engine::UI::Canvas>("List", 0), nullptr);
    window.Close(false, false);
    window.Release();
}

TEST_F(UIWindowTest, FullWindowsSayTheyCoverEverything) {
    auto& full = MakeWindow<TestFullWindow>("Map");
    EXPECT_TRUE(full.IsFullWindow());
    EXPECT_TRUE(full.IsFullScreenNoScene());
    full.Open();
    EXPECT_TRUE(full.IsOpened());
    full.Close();
    full.Close();  // closed: nothing
    EXPECT_THAT(full.closes, ElementsAre("OnClose"));
    // Open without arguments leaves the id at -1, and the event reports that. There is a single
    // entry because the second close raised nothing.
    EXPECT_THAT(closedIds, ElementsAre(-1));
    full.Release();
}

}  // namespace
}  // namespace EngineFramework
