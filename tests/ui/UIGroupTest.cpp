/*
 * Checks how a group orders, covers, hides and closes its windows. The first three tests drive a
 * separate UIGroup directly with windows they own, which shows the bookkeeping without loads or
 * pooling. The others go through the UI manager, where requests, loads and the pool take part.
 * Trace lines name a window as asset#id, and the id is -1 before the window is opened and again
 * once it is released.
 */
#include "ui/UIGroup.h"

#include "ui/UIFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Framework::UI::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A group of its own over fake windows the test makes, under the fixture's
// manager.
class UIGroupTest : public UIFixture {
protected:
    // The test keeps ownership through the vector, and groups get plain pointers. The vector may
    // grow without moving the windows themselves.
    FakeUIWindow* Make(const std::string& asset, WindowFlags flags = {}) {
        made.push_back(std::make_unique<FakeUIWindow>("main", asset, flags, &trace));
        return made.back().get();
    }
    // Added back to front, so the last is the front window.
    void Stack(std::initializer_list<FakeUIWindow*> windows) {
        for (FakeUIWindow* window : windows) group.AddWindow(window);
    }

    CountingGroupHelper groupHelper;
    // Helpers of groups added to the manager: they live as long as it.
    CountingGroupHelper a, b, c;
    // Declared after its helper because the constructor already reports depth 3 to it.
    UIGroup group{"G", 3, &groupHelper, manager};
    std::vector<std::unique_ptr<FakeUIWindow>> made;
};

TEST_F(UIGroupTest, PlacesCountFromTheBackAndOnlyTheFrontIsUncovered) {
    // The depth arrived during construction, before any window was added.
    EXPECT_THAT(groupHelper.depths, ElementsAre(3));
    FakeUIWindow* back = Make("back");
    Stack({back});
    // Places start at 1, not 0.
    EXPECT_EQ(back->depthInGroup, 1);
    EXPECT_EQ(back->groupDepth, 3);
    EXPECT_FALSE(back->Covered());
    FakeUIWindow* front = Make("front");
    Stack({front});
    EXPECT_EQ(front->depthInGroup, 2);
    EXPECT_EQ(back->depthInGroup, 1);
    EXPECT_TRUE(back->Covered());
    EXPECT_EQ(group.CurrentWindow(), front);
    // Adding a window refreshes the group by itself. Only the window that lost the front hears of
    // it; the new front window gets no reveal.
    EXPECT_THAT(TakeTrace(), ElementsAre("back#-1 cover"));

    // Focus moves the window to the highest place, here from 1 to 2, and the other drops to 1. The
    // 5 travels on to the reveal hook.
    group.FocusWindow(back, std::any(5));
    EXPECT_EQ(back->depthInGroup, 2);
    EXPECT_EQ(front->depthInGroup, 1);
    EXPECT_TRUE(front->Covered());
    EXPECT_THAT(TakeTrace(), ElementsAre("back#-1 reveal 5", "front#-1 cover"));
    // Focusing null changes nothing: the next trace holds only the reveal caused by the removal,
    // with "-" for no data.
    group.FocusWindow(nullptr, std::any());
    group.RemoveWindow(back);
    EXPECT_THAT(TakeTrace(), ElementsAre("front#-1 reveal -"));
}

TEST_F(UIGroupTest, DepthChangeTellsTheHelperAndEveryWindowOnce) {
    FakeUIWindow* first = Make("first");
    FakeUIWindow* second = Make("second");
    Stack({first, second});
    // Adding windows already counts as depth changes, so the test compares with this starting
    // value.
    const int before = first->depthChanges;
    // Setting the depth it already has is no change and reaches neither helper nor windows.
    group.SetDepth(3);
    EXPECT_EQ(first->depthChanges, before);
    group.SetDepth(7);
    EXPECT_THAT(groupHelper.depths, ElementsAre(3, 7));
    EXPECT_EQ(first->groupDepth, 7);
    EXPECT_EQ(second->groupDepth, 7);
    EXPECT_EQ(first->depthChanges, before + 1);
    // A group made at depth 0 tells its helper nothing.
    CountingGroupHelper quiet;
    UIGroup zero("Z", 0, &quiet, manager);
    EXPECT_THAT(quiet.depths, IsEmpty());
}

// Front to back: a pop-up, an open full window, a pop-up.
TEST_F(UIGroupTest, AnOpenFullWindowHidesTheWindowsBehindIt) {
    FakeUIWindow* behind = Make("behind");
    FakeUIWindow* full = Make("full", WindowFlags{.isFullWindow = true});
    FakeUIWindow* popup = Make("popup");
    Stack({behind, full, popup});
    // The window is opened directly, without the group knowing, so the group has to be refreshed
    // by hand.
    full->Open(1, &group, std::any());
    group.RefreshStatus();
    EXPECT_TRUE(popup->active);
    EXPECT_TRUE(full->active);
    EXPECT_FALSE(behind->active);

    full->Close();  // a full window that is no longer open hides nothing
    group.RefreshStatus();
    EXPECT_TRUE(behind->active);

    FakeUIWindow* ignoring = Make("ignoring", WindowFlags{.ignoreFrontWindowHide = true});
    // Cleared by hand to tell "left alone" from "shown". The refresh made the ordinary window
    // behind active again, but a window with this flag keeps the state it had, even at the front.
    ignoring->active = false;
    Stack({ignoring});
    full->Open(2, &group, std::any());
    group.RefreshStatus();
    EXPECT_FALSE(ignoring->active);
    EXPECT_FALSE(behind->active);
}

TEST_F(UIGroupTest, CloseAllOtherWindowsKeepsTheKeptWindowsPlace) {
    Template("a");
    Template("b");
    Template("c");
    Open("a");
    Open("b");
    Open("c");
    IUIGroup* main = ui->GetGroup("Main");
    IUIWindow* c = main->CurrentWindow();
    TakeTrace();
    // Windows close from front to back, without sound or clip, and each one is released before the
    // next is closed.
    main->CloseAllOtherWindows(c);
    EXPECT_EQ(main->WindowCount(), 1);
    // The kept window stays at place 3 although it is alone: closing the others does not renumber
    // it.
    EXPECT_EQ(static_cast<FakeUIWindow*>(c)->depthInGroup, 3);
    EXPECT_THAT(TakeTrace(), ElementsAre("b#2 close(-,-)", "b#2 closed", "b#-1 release", "a#1 close(-,-)",
                                         "a#1 closed", "a#-1 release"));
    Open("a");
    Open("b");
    // The group now holds c, a and b from back to front, so windows on both sides of the kept one
    // are closed.
    main->CloseAllOtherWindows("main", "a");
    EXPECT_EQ(main->WindowCount(), 1);
    EXPECT_EQ(main->CurrentWindow()->AssetName(), "a");
}

TEST_F(UIGroupTest, BackNeedsTwoWindowsEvenWithARequestPending) {
    Template("a");
    Template("b");
    Open("a");
    // From here on a load stays open until Complete is called, which leaves the second request in
    // flight.
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    Open("b");
    // One window plus one pending request does not count as two, and the refused Back leaves the
    // request alone.
    EXPECT_FALSE(ui->GetGroup("Main")->Back());
    EXPECT_TRUE(ui->HasWindowOrInQueue(2));
}

TEST_F(UIGroupTest, CloseGroupClosesItsWindowsQuietlyAndCancelsItsRequests) {
    Template("a");
    Template("b");
    Open("a", "Top");
    Open("b", "Top");
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    // This request is loading when the group closes, and the one after it is still queued.
    Open("a", "Top");
    Open("b", "Top");
    TakeTrace();
    ui->CloseGroup("Top");
    EXPECT_THAT(TakeTrace(), ElementsAre("b#2 close(-,-)", "b#2 closed", "b#-1 release", "a#1 close(-,-)",
                                         "a#1 closed", "a#-1 release"));
    // Ends the load in flight. The second Complete would end another load if the queued request
    // had been taken up.
    assetHelper->Complete();
    Frames();
    assetHelper->Complete();
    Frames();
    EXPECT_EQ(ui->GetGroup("Top")->WindowCount(), 0);
    // Two loads for the open windows and one for the cancelled request; the queued one never
    // reached the helper.
    EXPECT_EQ(helper->loads, 3);
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_EQ(InUse<OpenWindowInfo>(), 0);
}

TEST_F(UIGroupTest, GroupsStayInDepthOrderOfAdditionAndAlphaIsTheHelpers) {
    // Depth 5 goes between Main at 0 and Top at 10. AlsoMain has the same depth as Main and lands
    // behind it.
    ui->AddGroup("Mid", 5, &a);
    ui->AddGroup("AlsoMain", 0, &b);
    // This and the next two calls are refused: an empty name, a name already taken, and a null
    // helper.
    ui->AddGroup("", 1, &c);
    ui->AddGroup("Mid", 99, &c);
    ui->AddGroup("NoHelper", 1, nullptr);
    std::vector<std::string> names;
    for (IUIGroup* each : ui->GetAllGroups()) names.push_back(each->Name());
    EXPECT_THAT(names, ElementsAre("Main", "AlsoMain", "Mid", "Top"));
    ui->GetGroup("Mid")->SetDepth(50);  // kept in its place
    names.clear();
    for (IUIGroup* each : ui->GetAllGroups()) names.push_back(each->Name());
    EXPECT_THAT(names, ElementsAre("Main", "AlsoMain", "Mid", "Top"));
    ui->GetGroup("Mid")->SetAlpha(0.25f);
    // The group passes alpha on to its helper, and Alpha reads the same value back.
    EXPECT_FLOAT_EQ(a.alpha, 0.25f);
    EXPECT_FLOAT_EQ(ui->GetGroup("Mid")->Alpha(), 0.25f);
    EXPECT_FALSE(ui->HasGroup(""));
    EXPECT_EQ(ui->GetGroup("Nope"), nullptr);
}

}  // namespace
}  // namespace Framework::UI::Testing
