/*
 * Checks the UI manager as a whole: the path of an open request through lock, load, window
 * creation, data step and open, and what closing, cancelling, pooling and shutdown do along the
 * way. One request runs at a time, the others wait in a queue, and the end of one chain takes up
 * the next. Tests decide when a load or data step ends, so they can step in between; Complete
 * followed by Frames lets a held load finish and the manager carry on. Many tests end by checking
 * that input locks, asset handles and pooled records have all been given back.
 */
#include "ui/UIManager.h"

#include "support/Throws.h"
#include "ui/UIFixture.h"
#include "ui/LoadDataResult.h"
#include "ui/events/WindowOpenAnimationCompleteEventArgs.h"
#include "ui/events/WindowRevealEventArgs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Framework::UI::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Framework::Testing::MessageOf;

// Open data of a registered type: breadcrumbs name the type, not the value.
struct ShopOpenData {
    std::string voucher;
};

class UIManagerTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The registered name is what the breadcrumb prints for data of this type.
        static const bool registered = [] {
            RegisterType<ShopOpenData>("Game.ShopOpenData");
            return true;
        }();
        (void)registered;
        Template("shop");
        Template("bag");
        Template("unique", WindowFlags{.isUnique = true});
        Template("persist", WindowFlags{.isPersist = true});
        // Gives the window a data step, the point where a request can fail or be held after the
        // window exists.
        Template("data", WindowFlags{.isLoadDataEnable = true});
        Template("noscene", WindowFlags{.isFullScreenNoScene = true});
        Template("selfclose", WindowFlags{.isFullScreenNoScene = true, .closeInOpenHook = true});
        Template("clip", WindowFlags{.hasCloseClip = true});
        // Fails one step later than an asset that was never added: the load works, but no window
        // comes out.
        BrokenTemplate("broken");
        // Drops what setup may have left, so that each test reads only its own breadcrumbs.
        Breadcrumbs();
    }
};

TEST_F(UIManagerTest, IsTheRegistrysWindowManagerWithPriorityOne) {
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetType()->FullName(), "Framework.UI.UIManager");
    EXPECT_EQ(manager->Priority(), 1);
    EXPECT_EQ(ui->GroupCount(), 2);
    EXPECT_EQ(ui->CanvasWidth(), 720);
    EXPECT_EQ(ui->CanvasHeight(), 1280);
    EXPECT_FLOAT_EQ(ui->GetSafeAreaPercent(BorderType::Top), 0.1f);
}

// Ids count from 1, refusals take none, and each request and close leaves
// its breadcrumb byte for byte: open data by its type's name only.
TEST_F(UIManagerTest, IdsAndBreadcrumbs) {
    // A refusal for an unknown group still leaves a breadcrumb, with id -1.
    EXPECT_EQ(Open("shop", "Nowhere"), -1);
    // When no package holds the asset the refusal comes earlier, and no breadcrumb appears for it
    // in the list below.
    EXPECT_EQ(ui->OpenWindow<FakeUIWindow>("nobody-holds-this", "Main"), -1);
    EXPECT_EQ(ui->OpenWindow<FakeUIWindow>("main", "shop", "Main", true, std::any(ShopOpenData{"VOUCHER-123"})), 1);
    // Names only the asset, and the package is looked up. The breadcrumb shows the data as "int",
    // without the 7.
    EXPECT_EQ(ui->OpenWindow<FakeUIWindow>("bag", "Main", std::any(7)), 2);
    // Starts at 0 so that the -1 below proves the call wrote it.
    int outId = 0;
    ui->OpenWindow<FakeUIWindow>(outId, "main", "shop", "");
    EXPECT_EQ(outId, -1);
    ui->CloseWindow(1);
    // Gets 3 although a refusal lies between it and request 2.
    EXPECT_EQ(ui->OpenWindow(TypeOf<OtherFakeUIWindow>(), "main", "bag", "Top"), 3);
    EXPECT_THAT(Breadcrumbs(),
                ElementsAre("UIManager.OpenWindowInternal(type:Framework.Testing.FakeUIWindow, assetName:shop, "
                            "groupName:Nowhere, closeOthers:False, userData:):id = -1",
                            "UIManager.OpenWindowInternal(type:Framework.Testing.FakeUIWindow, assetName:shop, "
                            "groupName:Main, closeOthers:True, userData:Game.ShopOpenData):id = 1",
                            "UIManager.OpenWindowInternal(type:Framework.Testing.FakeUIWindow, assetName:bag, "
                            "groupName:Main, closeOthers:False, userData:int):id = 2",
                            "UIManager.OpenWindowInternal(type:Framework.Testing.FakeUIWindow, assetName:shop, "
                            "groupName:, closeOthers:False, userData:):id = -1",
                            "UIManager.CloseWindowInternal(window:shop(Clone) (Framework.Testing.FakeUIWindow))",
                            "UIManager.OpenWindowInternal(type:Framework.Testing.OtherFakeUIWindow, assetName:bag, "
                            "groupName:Top, closeOthers:False, userData:):id = 3"));
}

// One request each, scripted; the trace holds helper calls, window hooks
// and the UI events in the order they happened.
TEST_F(UIManagerTest, EachOutcomeOfOneRequest) {
    struct Case {
        const char* name;
        const char* asset;
        FakeCompletion completion;
        DataOutcome data;
        std::function<void()> then;
        // The expected trace of the whole case, including the marker lines its own step adds.
        std::vector<std::string> trace;
        int windowsInMain;
    };
    // In each successful case the input lock is released before the mask event and the open hook.
    // A window that asks to close from inside its open hook is closed only after its open event.
    const std::vector<Case> cases = {
        {"opens at once", "shop", FakeCompletion::AtOnce, DataOutcome::Success, nullptr,
         {"lockUI", "load main/shop", "create shop", "setgroup shop Main", "unlockUI", "event bgmask",
          "shop#1 open -", "event open shop#1"},
         1},
        {"opens a frame later", "shop", FakeCompletion::NextFrame, DataOutcome::Success,
         [this] {
             // The marker separates what happened inside Open from what the later step set off.
             trace.push_back("-- frame");
             assetHelper->NextFrame();
             Frames();
         },
         {"lockUI", "load main/shop", "-- frame", "create shop", "setgroup shop Main", "unlockUI", "event bgmask",
          "shop#1 open -", "event open shop#1"},
         1},
        {"template missing", "missing", FakeCompletion::AtOnce, DataOutcome::Success, nullptr,
         {"lockUI", "load main/missing", "unlockUI"}, 0},
        {"helper makes no window", "broken", FakeCompletion::AtOnce, DataOutcome::Success, nullptr,
         {"lockUI", "load main/broken", "unlockUI"}, 0},
        {"data step fails", "data", FakeCompletion::AtOnce, DataOutcome::Failure, nullptr,
         {"lockUI", "load main/data", "create data", "setgroup data Main", "unlockUI", "data#-1 release"}, 0},
        {"data step ends later", "data", FakeCompletion::AtOnce, DataOutcome::Later,
         [this] {
             trace.push_back("-- data");
             // Reports success for the held data step. The lock was kept until now, and the window
             // opens from within this call.
             helper->FinishData(true);
         },
         {"lockUI", "load main/data", "create data", "setgroup data Main", "-- data", "unlockUI", "event bgmask",
          "data#1 open -", "event open data#1"},
         1},
        {"cancelled while loading", "shop", FakeCompletion::OnDemand, DataOutcome::Success,
         [this] {
             // Cancelling does not stop the load. The lock stays until the load ends, and then no
             // window is made from it.
             ui->CloseWindow(1);
             trace.push_back("-- complete");
             assetHelper->Complete();
             Frames();
         },
         {"lockUI", "load main/shop", "-- complete", "unlockUI"}, 0},
        {"cancelled in the data step", "data", FakeCompletion::AtOnce, DataOutcome::Later,
         [this] {
             // The window already exists here and is kept until the data step ends. It is then
             // released unopened, even though the step reports success.
             ui->CloseWindow(1);
             trace.push_back("-- data");
             helper->FinishData(true);
         },
         {"lockUI", "load main/data", "create data", "setgroup data Main", "-- data", "unlockUI", "data#-1 release"},
         0},
        {"closes from its open hook", "selfclose", FakeCompletion::AtOnce, DataOutcome::Success, nullptr,
         {"lockUI", "load main/selfclose", "create selfclose", "setgroup selfclose Main", "unlockUI", "event bgmask",
          "push no-scene", "selfclose#1 open -", "pop no-scene", "event open selfclose#1", "selfclose#1 close(-,-)",
          "selfclose#1 closed", "selfclose#-1 release"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs new managers so that its ids start at 1. The first pass undoes the SetUp
        // run by the test framework, which also runs the TearDown for the last case.
        TearDown();
        SetUp();
        trace.clear();
        assetHelper->SetCompletion(c.completion);
        helper->dataOutcome = c.data;
        // The id is given when the request is accepted, so it is 1 even for cases that end without
        // a window.
        EXPECT_EQ(Open(c.asset), 1);
        if (c.then) c.then();
        EXPECT_THAT(TakeTrace(), ElementsAreArray(c.trace));
        EXPECT_EQ(ui->GetGroup("Main")->WindowCount(), c.windowsInMain);
        EXPECT_FALSE(ui->IsLocked());
        // Lock and unlock calls must balance in every case, failures and cancellations included.
        EXPECT_EQ(helper->lockUI, helper->unlockUI);
        EXPECT_EQ(helper->pushNoScene, helper->popNoScene);
        EXPECT_EQ(InUse<OpenWindowInfo>(), 0);
        EXPECT_EQ(ui->HasWindowOrInQueue(1), c.windowsInMain == 1);
        // The next request is taken up: the chain ended.
        helper->dataOutcome = DataOutcome::Success;
        assetHelper->SetCompletion(FakeCompletion::AtOnce);
        // Exactly 2, because each case made one accepted request before this one.
        EXPECT_EQ(Open("bag"), 2);
        EXPECT_NE(ui->GetWindow(2), nullptr);
    }
}

TEST_F(UIManagerTest, ASecondRequestWaitsForTheFirstChain) {
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    EXPECT_EQ(Open("shop"), 1);
    EXPECT_EQ(Open("bag"), 2);
    // The second request has done nothing visible yet, not even taken a lock.
    EXPECT_THAT(TakeTrace(), ElementsAre("lockUI", "load main/shop"));
    EXPECT_TRUE(ui->HasWindowOrInQueue(2));
    EXPECT_TRUE(ui->HasWindowOrInQueue("main", "bag", "Main"));
    EXPECT_FALSE(ui->HasWindowOrInQueue("main", "bag", "Top"));
    std::any data;
    // True because the request is in the queue, although it was made without data.
    EXPECT_TRUE(ui->GetWindowOpenUserDataInQueue("main", "bag", data));
    EXPECT_FALSE(ui->GetWindowOpenUserDataInQueue("main", "shop", data));  // in flight, not queued

    assetHelper->Complete();
    Frames();
    // One pass finishes the first chain and starts the next; the second lock comes only after the
    // first window's open event.
    EXPECT_THAT(TakeTrace(), ElementsAre("create shop", "setgroup shop Main", "unlockUI", "event bgmask",
                                         "shop#1 open -", "event open shop#1", "lockUI", "load main/bag"));
    assetHelper->Complete();
    Frames();
    EXPECT_EQ(ui->GetGroup("Main")->CurrentWindow()->AssetName(), "bag");
    EXPECT_FALSE(ui->IsLocked());
}

TEST_F(UIManagerTest, UniqueWindowIsReopenedWithTheNewData) {
    EXPECT_EQ(Open("unique"), 1);
    EXPECT_EQ(Open("shop"), 2);
    TakeTrace();
    // The request gets its own id 3, but the window keeps id 1 and the new id is not known
    // afterwards.
    EXPECT_EQ(ui->OpenWindow<FakeUIWindow>("main", "unique", "Main", std::any(7)), 3);
    // The existing window moves to the front, which covers shop, and is then reopened. The 7
    // reaches both the reveal and the reopen hook.
    EXPECT_THAT(TakeTrace(), ElementsAre("unique#1 reveal 7", "shop#2 cover", "unique#1 reopen 7", "event open unique#1"));
    EXPECT_EQ(ui->GetGroup("Main")->CurrentWindow()->Id(), 1);
    EXPECT_FALSE(ui->HasWindowOrInQueue(3));
    // Only the first two opens loaded and locked; reopening needs neither.
    EXPECT_EQ(helper->loads, 2);
    EXPECT_EQ(helper->lockUI, 2);
}

// A unique window's open event comes after the requests its chain started,
// as it would if each chain called the next one.
TEST_F(UIManagerTest, UniqueReopenEventFollowsTheRequestsItsChainStarted) {
    EXPECT_EQ(Open("unique"), 1);
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    EXPECT_EQ(Open("shop"), 2);
    // Applies to the loads that follow. The shop load is still held, so both requests below go
    // into the queue.
    assetHelper->SetCompletion(FakeCompletion::AtOnce);
    EXPECT_EQ(Open("unique"), 3);
    EXPECT_EQ(Open("bag"), 4);
    TakeTrace();
    assetHelper->Complete();
    Frames();
    const auto seen = TakeTrace();
    std::vector<std::string> events;
    for (const auto& line : seen) {
        if (line.starts_with("event open")) events.push_back(line);
    }
    // Request 3 was queued before request 4, yet its event comes last: its chain takes up bag
    // before it sends the event.
    EXPECT_THAT(events, ElementsAre("event open shop#2", "event open bag#4", "event open unique#1"));
}

TEST_F(UIManagerTest, CloseWindowByIdWhileQueuedNeverOpensIt) {
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    Open("shop");
    Open("bag");
    ui->CloseWindow(2);
    // The record is given back at once, without waiting for the load ahead of it.
    EXPECT_FALSE(ui->HasWindowOrInQueue(2));
    EXPECT_EQ(InUse<OpenWindowInfo>(), 1);  // only the request in flight
    assetHelper->Complete();
    Frames();
    EXPECT_EQ(helper->loads, 1);
    EXPECT_EQ(ui->GetGroup("Main")->WindowCount(), 1);
    EXPECT_EQ(InUse<OpenWindowInfo>(), 0);
}

// In load mode Lock the count comes back to where it was whatever the
// request's outcome, also when the mode changes while the request runs.
TEST_F(UIManagerTest, InputLockCountAfterEveryOutcome) {
    ui->Lock();  // someone else's count
    struct Case {
        const char* asset;
        FakeCompletion completion;
        DataOutcome data;
    };
    // The entry "unique" is there twice: the first makes the window, the second takes the reopen
    // path.
    const Case cases[] = {
        {"shop", FakeCompletion::AtOnce, DataOutcome::Success},   {"missing", FakeCompletion::AtOnce, DataOutcome::Success},
        {"broken", FakeCompletion::OnDemand, DataOutcome::Success}, {"data", FakeCompletion::AtOnce, DataOutcome::Failure},
        {"data", FakeCompletion::AtOnce, DataOutcome::Later},     {"unique", FakeCompletion::AtOnce, DataOutcome::Success},
        {"unique", FakeCompletion::AtOnce, DataOutcome::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        assetHelper->SetCompletion(c.completion);
        helper->dataOutcome = c.data;
        Open(c.asset);
        // Complete and FinishData are called for each case, since some are held in the load and
        // one in the data step. The rest have finished by then.
        assetHelper->Complete();
        Frames();
        helper->FinishData(true);
        EXPECT_TRUE(ui->IsLocked());
        // The count must be exactly 1 here: still locked before this call, unlocked after it. A
        // leaked lock would leave it at 1, and a surplus unlock would have failed the check above.
        ui->UnLock();
        EXPECT_FALSE(ui->IsLocked());
        ui->Lock();
    }
    // The mode changes while the template loads, either way round.
    for (const UILoadMode from : {UILoadMode::Lock, UILoadMode::UnLock}) {
        // Removes the outside count in the first round, so only the request's own lock is left to
        // see.
        ui->UnLock();
        ui->SetUILoadMode(from);
        assetHelper->SetCompletion(FakeCompletion::OnDemand);
        Open("bag");
        EXPECT_EQ(ui->IsLocked(), from == UILoadMode::Lock);
        // The request has to give back what it took when it started, whatever the mode says by the
        // time it ends.
        ui->SetUILoadMode(from == UILoadMode::Lock ? UILoadMode::UnLock : UILoadMode::Lock);
        assetHelper->Complete();
        Frames();
        EXPECT_FALSE(ui->IsLocked());
    }
    // At 0 an UnLock keeps 0 and still hides the blocker.
    const int hides = helper->unlockUI;
    ui->UnLock();
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_EQ(helper->unlockUI, hides + 1);
    // Shows that the count stopped at 0: from -1 this call would only reach 0 and input would stay
    // unlocked.
    ui->Lock();
    EXPECT_TRUE(ui->IsLocked());
}

TEST_F(UIManagerTest, BackClosesTheFrontWindowOfTheHighestGroupWithTwo) {
    Open("shop", "Top");
    Open("bag");
    Open("shop");
    // Top is the higher group but has one window, so the search goes on to Main and closes shop,
    // its front window.
    ui->Back();
    EXPECT_EQ(ui->GetGroup("Top")->WindowCount(), 1);
    EXPECT_EQ(ui->GetGroup("Main")->WindowCount(), 1);
    EXPECT_EQ(ui->GetGroup("Main")->CurrentWindow()->AssetName(), "bag");
    EXPECT_FALSE(ui->Back());  // one window left in each group

    // A front window that ignores back is passed over.
    Template("sticky", WindowFlags{.ignoreBack = true});
    Open("sticky");
    TakeTrace();
    // Sticky stays at the front and bag behind it is closed instead. Unlike closing a group, Back
    // closes with sound and clip.
    EXPECT_TRUE(ui->Back());
    EXPECT_THAT(TakeTrace(), ElementsAre("bag#2 close(sound,clip)", "bag#2 closed", "bag#-1 release"));
    EXPECT_EQ(ui->GetGroup("Main")->CurrentWindow()->AssetName(), "sticky");
}

TEST_F(UIManagerTest, BackCancelsTheNewestPendingRequestOfAGroupWithTwo) {
    Open("shop", "Top");
    Open("bag", "Top");
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    Open("unique", "Top");  // loading
    Open("shop", "Top");    // queued
    // The first Back drops the queued request 4 and the second cancels the loading request 3. The
    // two open windows are not touched while requests are pending.
    EXPECT_TRUE(ui->Back());
    EXPECT_TRUE(ui->Back());
    EXPECT_EQ(ui->GetGroup("Top")->WindowCount(), 2);
    // The cancelled load still has to end before its lock and record come back.
    assetHelper->Complete();
    Frames();
    EXPECT_EQ(helper->loads, 3);
    EXPECT_EQ(ui->GetGroup("Top")->WindowCount(), 2);
    EXPECT_FALSE(ui->HasWindowOrInQueue(3));
    EXPECT_FALSE(ui->HasWindowOrInQueue(4));
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_EQ(InUse<OpenWindowInfo>(), 0);
    // Nothing is pending any more, so this time a window is closed.
    EXPECT_TRUE(ui->Back());
    EXPECT_EQ(ui->GetGroup("Top")->WindowCount(), 1);
}

TEST_F(UIManagerTest, CloseWindowsOfATemplateLeavesTheOthersAndDropsItsRequests) {
    Open("shop");
    Open("shop", "Top");
    Open("bag");
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    Open("unique");
    Open("shop");
    Open("bag");
    // Closes the shop windows of both groups and drops the queued shop request, but not the
    // loading one for unique or the bag behind it.
    ui->CloseWindows("main", "shop");
    EXPECT_FALSE(ui->GetGroup("Main")->HasWindow("main", "shop"));
    EXPECT_EQ(ui->GetGroup("Top")->WindowCount(), 0);
    assetHelper->Complete();
    Frames();
    // The first Complete ended the load of unique, which let the queued bag start its own.
    assetHelper->Complete();
    Frames();
    // The second bag needs its own load because the first is still open and not in the pool.
    EXPECT_EQ(helper->loads, 5);  // shop, shop, bag, unique, bag
    EXPECT_THAT(ui->GetGroup("Main")->GetAllWindows().size(), 3u);
    EXPECT_FALSE(ui->HasWindowOrInQueue("main", "shop"));
    EXPECT_EQ(InUse<OpenWindowInfo>(), 0);
}

TEST_F(UIManagerTest, CloseWindowByNameClosesOneOrDropsOneQueuedRequest) {
    Open("shop");
    Open("shop", "Top");
    // Without a group only one match is closed, here the one in Main, the lower group.
    ui->CloseWindow("main", "shop");
    EXPECT_EQ(ui->GetGroup("Main")->WindowCount(), 0);
    EXPECT_EQ(ui->GetGroup("Top")->WindowCount(), 1);
    ui->CloseWindow("main", "shop", "Top");
    EXPECT_EQ(ui->GetAllWindows().size(), 0u);

    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    Open("bag");
    Open("shop");
    Open("shop");
    // Bag is loading and two shop requests are queued; just one of them is dropped, so one shop
    // opens in the end.
    ui->CloseWindow("main", "shop");
    assetHelper->Complete();
    Frames();
    assetHelper->Complete();
    Frames();
    EXPECT_EQ(ui->GetGroup("Main")->GetWindows("main", "shop").size(), 1u);
    EXPECT_EQ(InUse<OpenWindowInfo>(), 0);
}

// With capacity 0 a closed window is freed at once, its template handle
// with it, unless it is pinned; a pinned one is spawned again.
TEST_F(UIManagerTest, PoolFreesUnpinnedWindowsAndKeepsPinnedOnes) {
    EXPECT_EQ(ui->Capacity(), 0);
    Open("shop");
    EXPECT_EQ(assetHelper->LiveHandles(), 1);
    ui->CloseWindow(1);
    // Windows are numbered in the order the helper made them, which is not the same as their ids.
    EXPECT_TRUE(helper->Window(0)->released);
    EXPECT_EQ(assetHelper->LiveHandles(), 0);

    Open("persist");
    Open("bag");
    // Persist is pinned by its own flag, bag by this call, so both survive their close below.
    ui->LockWindow(ui->GetWindow(3));
    ui->CloseWindow(2);
    ui->CloseWindow(3);
    EXPECT_FALSE(helper->Window(1)->released);
    EXPECT_FALSE(helper->Window(2)->released);
    EXPECT_EQ(assetHelper->LiveHandles(), 2);
    TakeTrace();
    Open("persist");
    Open("bag");
    EXPECT_EQ(helper->loads, 3);
    // The same objects come back under new ids: the window closed as 2 is now 4, and the one
    // closed as 3 is now 5.
    EXPECT_EQ(ui->GetWindow(4), helper->Window(1));
    EXPECT_EQ(ui->GetWindow(5), helper->Window(2));
    // Unpinning a window in use does not free it; that happens when it is closed.
    ui->UnLockWindow(helper->Window(2));
    ui->CloseWindow(5);
    EXPECT_TRUE(helper->Window(2)->released);
}

TEST_F(UIManagerTest, PoolKeysKeepPackageAndAssetApart) {
    Template("c", {}, "a.b");
    Template("b.c", {}, "a");
    // Closed windows must stay pooled for this test. With capacity 0 the second open would load
    // again whatever the keys were.
    ui->SetCapacity(10);
    ui->OpenWindow<FakeUIWindow>("a.b", "c", "Main");
    ui->CloseWindow(1);
    ui->OpenWindow<FakeUIWindow>("a", "b.c", "Main");
    // Package "a.b" with asset "c" and package "a" with asset "b.c" both join to "a.b.c". With
    // such a key the second open would get the first one's window and there would be one load.
    EXPECT_EQ(helper->loads, 2);
    EXPECT_EQ(ui->GetWindow(2)->PackageName(), "a");
}

TEST_F(UIManagerTest, PreloadPoolsTemplatesAndCompletesOnce) {
    // A manager without groups refuses to preload, even when the list is null.
    EXPECT_EQ(MessageOf([&] {
                  UIManager empty;
                  empty.PreloadWindows(nullptr, nullptr);
              }),
              "UIGroup is empty, please init UIGroup!");
    int completions = 0;
    // A null list means no work, and the completion runs at once.
    ui->PreloadWindows(nullptr, [&] { ++completions; });
    EXPECT_EQ(completions, 1);

    const std::vector<PreloadWindowInfo> entries = {
        {&TypeOf<FakeUIWindow>(), "main", "shop", false},
        {&TypeOf<FakeUIWindow>(), "", "bag", true},
        {&TypeOf<FakeUIWindow>(), "main", "missing", false},
        {&TypeOf<FakeUIWindow>(), "", "held-by-nobody", false},
    };
    ui->PreloadWindows(&entries, [&] { ++completions; });
    // One completion for the whole list, and entries that fail count as finished.
    EXPECT_EQ(completions, 2);
    // Shop, bag and missing reach the helper. The last entry does not, as no package is found for
    // it.
    EXPECT_EQ(helper->loads, 3);
    ui->SetCapacity(5);
    Open("shop", "Top");
    Open("bag");
    // Both opens take preloaded windows from the pool, even for a group the preload did not name.
    EXPECT_EQ(helper->loads, 3);

    assetHelper->SetCompletion(FakeCompletion::NextFrame);
    Template("later");
    const std::vector<PreloadWindowInfo> later = {{&TypeOf<FakeUIWindow>(), "main", "later", false}};
    ui->PreloadWindows(&later, [&] { ++completions; });
    // The completion waits for the load that is still running.
    EXPECT_EQ(completions, 2);
    assetHelper->NextFrame();
    Frames(2);
    EXPECT_EQ(completions, 3);
}

// Closed with its clip, a window leaves its group at once and goes back to
// the pool when its final close runs; shutdown finishes such closes.
TEST_F(UIManagerTest, WindowClosingWithItsClipReturnsWhenItsCloseEnds) {
    Open("clip");
    Open("clip");
    ui->CloseWindow(1);
    // The group counts one window although the closing one has not been released.
    EXPECT_EQ(ui->GetGroup("Main")->WindowCount(), 1);
    EXPECT_FALSE(helper->Window(0)->released);
    // Plays the part of the clip reaching its end, which runs the final close.
    helper->Window(0)->FinishCloseClip();
    EXPECT_TRUE(helper->Window(0)->released);

    ui->CloseWindow(2);
    // Removes the line of the close that has just begun, so the next check sees only what shutdown
    // adds.
    TakeTrace();
    FrameworkManager::Shutdown();
    EXPECT_THAT(TakeTrace(), ElementsAre("clip#2 closed", "clip#-1 release"));
    EXPECT_EQ(assetHelper->LiveHandles(), 0);
}

TEST_F(UIManagerTest, ScenelessWindowsCountTheirOpenAndClose) {
    Open("noscene");
    Open("noscene", "Top");
    // Counted across groups: one push for the window in Main and one for the window in Top.
    EXPECT_EQ(helper->pushNoScene, 2);
    ui->CloseWindow(1);
    ui->CloseAllWindows();
    EXPECT_EQ(helper->popNoScene, 2);
}

TEST_F(UIManagerTest, QueriesByTypeAndClearingTheQueue) {
    Open("shop");
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    ui->OpenWindow<OtherFakeUIWindow>("main", "bag", "Top");
    // The request before this one is already loading, so this one waits in the queue.
    ui->OpenWindow<OtherFakeUIWindow>("main", "bag", "Top");
    EXPECT_TRUE(ui->HasWindowOrInQueue<FakeUIWindow>());
    EXPECT_TRUE(ui->HasWindowOrInQueue<OtherFakeUIWindow>());
    // Takes only the queued request; the one in flight goes on and opens.
    ui->ClearInQueueOpenWindowInfo<OtherFakeUIWindow>();
    EXPECT_FALSE(ui->HasWindowOrInQueue(3));  // dropped with its loading record
    assetHelper->Complete();
    Frames();
    EXPECT_EQ(helper->loads, 2);
    // OtherFakeUIWindow derives from FakeUIWindow, so a query for the base also finds it. The
    // reverse does not hold, as Main shows below.
    EXPECT_TRUE(ui->GetGroup("Top")->HasWindow<FakeUIWindow>());
    EXPECT_TRUE(ui->GetGroup("Top")->HasWindow<OtherFakeUIWindow>());
    EXPECT_FALSE(ui->GetGroup("Main")->HasWindow<OtherFakeUIWindow>());
}

class CountingModule : public ModuleBase {
public:
    // Static, so the counts can still be read after shutdown has destroyed the module.
    static inline int inits = 0;
    static inline int destroys = 0;
    bool HasEvents() const { return mEventManager != nullptr; }

protected:
    void OnInit() override { ++inits; }
    void OnDestroy() override { ++destroys; }
};

TEST_F(UIManagerTest, ModulesAreMadeOnceAndDestroyedAtShutdown) {
    static const bool registered = [] {
        RegisterType<CountingModule, ModuleBase>("Framework.UI.Testing.CountingModule");
        return true;
    }();
    (void)registered;
    // Static counts last beyond a single test, so they start from 0 here.
    CountingModule::inits = CountingModule::destroys = 0;
    CountingModule* module = ui->GetModule<CountingModule>();
    ASSERT_NE(module, nullptr);
    // The event manager has been handed to the module by the time GetModule returns.
    EXPECT_TRUE(module->HasEvents());
    EXPECT_EQ(ui->GetModule<CountingModule>(), module);
    EXPECT_EQ(CountingModule::inits, 1);
    FrameworkManager::Shutdown();
    // From here on only the static count is read, not the module pointer.
    EXPECT_EQ(CountingModule::destroys, 1);
}

TEST_F(UIManagerTest, ShutdownGivesBackEveryRecordAndHandle) {
    helper->dataOutcome = DataOutcome::Later;
    // Stops in its data step, holding a window, a handle and a record when shutdown comes.
    Open("data");
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    Open("shop");
    Open("bag", "Top");
    // Drops the queued bag request, so shutdown meets one held request and one queued one.
    ui->CloseGroup("Top");
    FrameworkManager::Shutdown();
    EXPECT_EQ(InUse<OpenWindowInfo>(), 0);
    EXPECT_EQ(assetHelper->LiveHandles(), 0);
    EXPECT_EQ(mainHelper.destroyed, 1);
    EXPECT_EQ(helper->destroyed, 1);
    helper->FinishData(true);  // too late: nothing happens
    EXPECT_TRUE(helper->Window(0)->released);
}

// 10,000 requests queued behind one load, each completing at once, run in
// a loop: the stack stays flat and every record comes back.
TEST_F(UIManagerTest, TenThousandQueuedRequestsRunInBoundedStack) {
    constexpr int kRequests = 10'000;
    ui->SetCapacity(1);
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    // Held on purpose: while this load is open, the requests below pile up in the queue.
    Open("shop");
    assetHelper->SetCompletion(FakeCompletion::AtOnce);
    // Each request closes the other windows of Top, which is why one window remains at the end.
    for (int i = 0; i < kRequests; ++i) Open(i % 3 == 0 ? "unique" : "bag", "Top", true);
    trace.clear();
    // Start at opposite extremes so that the first probe sets both bounds.
    std::uintptr_t lowest = UINTPTR_MAX;
    std::uintptr_t highest = 0;
    int opens = 0;
    helper->onLoadData = [&] {
        volatile char probe = 0;
        // The address of a local variable shows how deep the stack is when the data step runs.
        const auto here = reinterpret_cast<std::uintptr_t>(&probe);
        lowest = std::min(lowest, here);
        highest = std::max(highest, here);
        ++opens;
    };
    assetHelper->Complete();
    Frames();
    // The callback refers to locals of this test, so it is removed before they go out of scope.
    helper->onLoadData = nullptr;
    trace.clear();
    // Bag makes up 6,666 of the 10,000 requests, above the 5,000 required. This guards the stack
    // check from passing with too few probes.
    EXPECT_GT(opens, kRequests / 2);
    // Spread over more than 5,000 probes, 64 KiB leaves about 13 bytes each, too little for nested
    // calls.
    EXPECT_LT(highest - lowest, 64u * 1024u);
    EXPECT_EQ(ui->GetGroup("Top")->WindowCount(), 1);
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_EQ(InUse<OpenWindowInfo>(), 0);
    EXPECT_EQ(InUse<OpenWindowEventArgs>(), 0);
}

TEST_F(UIManagerTest, EventRecordsCarryTheirTypesId) {
    auto* fresh = CloseWindowEventArgs::Create("p", "a", "g", 4);
    EXPECT_EQ(fresh->WindowId(), 4);
    // Clearing restores the defaults, so a reused record shows nothing of its last event.
    fresh->Clear();
    EXPECT_EQ(fresh->WindowId(), -1);
    EXPECT_EQ(fresh->PackageName(), "");
    ReferencePool::Release(fresh);
    // Two records are held at once to show that the id belongs to the type, not to the single
    // record.
    auto* a = OpenWindowEventArgs::Create(nullptr);
    auto* b = OpenWindowEventArgs::Create(nullptr);
    EXPECT_EQ(a->Id(), b->Id());
    const std::vector<int> ids = {OpenWindowEventArgs::EventId(), CloseWindowEventArgs::EventId(),
                                  WindowBgMaskEventArgs::EventId(), WindowOpenAnimationCompleteEventArgs::EventId(),
                                  WindowRevealEventArgs::EventId()};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Starting at i + 1 compares each pair once, 10 pairs for the 5 ids.
        for (std::size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);
    }
    ReferencePool::Release(a);
    ReferencePool::Release(b);
    auto* result = LoadDataResult::Create(LoadDataStatus::Failure);
    EXPECT_EQ(result->Status(), LoadDataStatus::Failure);
    ReferencePool::Release(result);
}

}  // namespace
}  // namespace Framework::UI::Testing
