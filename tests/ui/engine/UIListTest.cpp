/*
 * Checks three kinds of item list that an owner object creates: one that copies a template per
 * element, one that fills existing slots, and one that gives cells just to the elements a scroll
 * view shows. Rows write their hooks and data to a shared log, so the tests can compare the exact
 * order of init, open, close and release. The base fixture prepares an opened owner, a content
 * object and a row template; the derived fixture adds a vertical scroll view with its own content.
 * Tests drain the log between steps, and run a frame where destruction or scrolling has to take
 * effect.
 */
#include "ui/engine/lists/UIFixedList.h"
#include "ui/engine/lists/UIList.h"
#include "ui/engine/lists/UILoopList.h"

#include "framework/base/Exceptions.h"
#include "platform/ui/controls/LoopScrollView.h"
#include "platform/ui/UILayerFixture.h"
#include "ui/engine/UIEngineTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Global because the lists create the rows themselves and a test has no chance to hand them a log.
// While it is null, rows record nothing.
std::vector<std::string>* gItemLog = nullptr;

// Records its life as "<hook> <element>".
class Row : public UIPartT<int> {
public:
    // Tells a reused row, which stays at 1, from one that was initialised again.
    int inits = 0;

protected:
    void OnInit() override {
        ++inits;
        Record("init");
    }
    void OnOpen() override { Record("open"); }
    void OnClose() override { Record("close"); }
    void OnRelease() override { Record("release"); }

private:
    // Uses the data held at the moment of the hook. OnInit runs before an element is assigned,
    // hence "init 0", while a row being closed still names its old element.
    void Record(const std::string& hook) {
        if (gItemLog) gItemLog->push_back(hook + " " + std::to_string(Data()));
    }
};

class Owner : public UIBaseObj {};

class UIListTest : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
        // SetUp runs for every test, but the static initialiser registers the types once per
        // process.
        static const bool registered = [] {
            Framework::RegisterType<Row, UIPart>("UIListTest.Row");
            Framework::RegisterType<Owner, UIBaseObj>("UIListTest.Owner");
            return true;
        }();
        (void)registered;
        gItemLog = &items;
        auto& ownerObject = Engine::SceneObject::Create("owner");
        ownerObject.AddComponent<Engine::UI::RectTransform>();
        owner = &ownerObject.AddComponent<Owner>();
        // The owner passes through both Init overloads and Open before a list is made, so that its
        // Close and Release have an opened object to act on.
        owner->Init(1, ownerObject);
        owner->Init();
        owner->Open();
        content = &Rect("content", &ownerObject.GetTransform()).GetSceneObject();
        itemTemplate = &Engine::SceneObject::CreateTemplate("row");
        itemTemplate->AddComponent<Engine::UI::RectTransform>();
        itemTemplate->AddComponent<Row>();
    }
    void TearDown() override {
        // Detached before the base teardown, so later hooks are not recorded and the global does
        // not keep pointing at this fixture's vector once it is gone.
        gItemLog = nullptr;
        UILayerFixture::TearDown();
    }

    std::vector<std::string> Errors() {
        std::vector<std::string> lines;
        for (const auto& message : console) {
            if (message.type == Engine::LogType::Error) lines.push_back(message.condition);
        }
        console.clear();
        return lines;
    }
    // Hands over the log and leaves it empty, so each expectation covers just the hooks since the
    // last call.
    std::vector<std::string> TakeItems() { return std::exchange(items, {}); }

    std::vector<std::string> items;
    Owner* owner = nullptr;
    Engine::SceneObject* content = nullptr;
    Engine::SceneObject* itemTemplate = nullptr;
};

TEST_F(UIListTest, FactoriesRefuseMissingInputsAndRecordTheirLists) {
    Engine::UI::LoopScrollView& view = Rect("view", nullptr).GetSceneObject().AddComponent<Engine::UI::LoopScrollView>();
    EXPECT_EQ((owner->CreateUIList<Row, int>(nullptr, itemTemplate)), nullptr);
    EXPECT_EQ((owner->CreateUIList<Row, int>(content, nullptr)), nullptr);
    // The casts choose between the overloads taking a content object and a list of transforms; a
    // bare nullptr would fit both.
    EXPECT_EQ((owner->CreateUIFixedList<Row, int>(static_cast<Engine::SceneObject*>(nullptr))), nullptr);
    EXPECT_EQ((owner->CreateUIFixedList<Row, int>(static_cast<const std::vector<Engine::Transform*>*>(nullptr))),
              nullptr);
    EXPECT_EQ((owner->CreateUILoopList<Row, int>(nullptr, content, itemTemplate)), nullptr);
    EXPECT_EQ((owner->CreateUILoopList<Row, int>(&view, content, nullptr)), nullptr);
    EXPECT_THAT(Errors(), ElementsAre("Content or Template is null, cannot create UIList.",
                                      "Content or Template is null, cannot create UIList.",
                                      "Content is null, cannot create UIFixedList.",
                                      "RectList is null, cannot create UIFixedList.",
                                      "LoopScroll or Content or Template is null, cannot create UILoopList.",
                                      "LoopScroll or Content or Template is null, cannot create UILoopList."));

    // The owner closes its lists with itself and frees them at release.
    auto list = owner->CreateUIList<Row, int>(content, itemTemplate);
    ASSERT_NE(list, nullptr);
    // Creating the list hides the template itself; its copies are activated when they show an
    // element.
    EXPECT_FALSE(itemTemplate->ActiveSelf());
    list->AddItems({1, 2});
    TakeItems();
    owner->Close();
    // Close empties the list but leaves its rows alive with their data, which is why the release
    // lines below still say 1 and 2.
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_THAT(TakeItems(), ElementsAre("close 1", "close 2"));
    owner->Release();
    EXPECT_THAT(TakeItems(), ElementsAre("release 1", "release 2"));
    // The destroyed copies leave the content once a frame has run.
    Frames(1);
    EXPECT_EQ(content->GetTransform().ChildCount(), 0u);
}

TEST_F(UIListTest, ListParksCopiesAndReusesThemWithTheirItems) {
    auto list = owner->CreateUIList<Row, int>(content, itemTemplate);
    list->AddItems({1, 2, 3});
    ASSERT_EQ(list->GetItemCount(), 3);
    Row* first = list->GetItem(0);
    for (int i = 0; i < 3; ++i) {
        Row* item = list->GetItem(i);
        EXPECT_EQ(item->GetSceneObject().GetTransform().GetSiblingIndex(), i);
        EXPECT_EQ(item->Data(), i + 1);
        EXPECT_TRUE(item->GetSceneObject().ActiveSelf());
        EXPECT_EQ(item->GetSceneObject().GetTransform().LocalScale(), Engine::Vector3::One());
    }
    EXPECT_THAT(TakeItems(), ElementsAre("init 0", "open 1", "init 0", "open 2", "init 0", "open 3"));

    // All three open rows are closed before the first one is opened again. Two elements then need
    // two of the three copies, and the third stays under the content, inactive.
    list->Refill({4, 5});
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->DataCount(), 2);
    EXPECT_EQ(content->GetTransform().ChildCount(), 3u);
    EXPECT_FALSE(content->GetTransform().GetChild(2).GetSceneObject().ActiveSelf());
    // The copy parked first comes back first, with the same item and no
    // second Init.
    EXPECT_EQ(list->GetItem(0), first);
    EXPECT_EQ(first->inits, 1);
    EXPECT_THAT(TakeItems(), ElementsAre("close 1", "close 2", "close 3", "open 4", "open 5"));

    // Unlike Refill, Refresh closes and reopens row by row, so the hooks come in pairs.
    list->Refresh();
    EXPECT_THAT(TakeItems(), ElementsAre("close 4", "open 4", "close 5", "open 5"));

    // Index 2 is past the two shown elements and gives null, even though a third copy is parked
    // there; a negative index throws instead.
    EXPECT_EQ(list->GetItem(2), nullptr);
    EXPECT_THROW(list->GetItem(-1), Framework::ArgumentOutOfRangeException);

    // Released, it destroys its copies; filled again, it makes new ones.
    list->Release();
    Frames(1);
    EXPECT_EQ(content->GetTransform().ChildCount(), 0u);
    list->AddItem(6);
    EXPECT_EQ(content->GetTransform().ChildCount(), 1u);
    EXPECT_NE(list->GetItem(0), first);
}

TEST_F(UIListTest, FixedListRefusesMoreElementsThanSlots) {
    for (int i = 0; i < 3; ++i) Rect("slot" + std::to_string(i), &content->GetTransform()).GetSceneObject().AddComponent<Row>();
    auto list = owner->CreateUIFixedList<Row, int>(content);
    // Making the list hides the slots until elements fill them.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(content->GetTransform().GetChild(i).GetSceneObject().ActiveSelf());

    struct Case {
        const char* name;
        std::function<void(UIFixedList<Row, int>&)> act;
        int shown;
    };
    // There are three slots. Adding four elements is refused as a whole, so 0 are shown. Refill
    // drops the old element before it refuses the new four, so 0 again rather than 1. Adding a
    // fourth to a full list counts 3 + 1 = 4, is refused, and leaves the three in place.
    const std::vector<Case> cases = {
        {"AddItems past the slots", [](auto& l) { l.AddItems({1, 2, 3, 4}); }, 0},
        {"Refill past the slots empties", [](auto& l) { l.AddItems({1}); l.Refill({1, 2, 3, 4}); }, 0},
        {"AddItem on a full list", [](auto& l) { l.AddItems({1, 2, 3}); l.AddItem(4); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the elements and errors of the previous case, so each one starts from an empty
        // list.
        list->CleanAll();
        Errors();
        c.act(*list);
        EXPECT_THAT(Errors(), ElementsAre("the data count 4 is large than list child count"));
        EXPECT_EQ(list->GetItemCount(), c.shown);
        EXPECT_EQ(list->DataCount(), c.shown);
    }
    // Element i shows in slot i.
    for (int i = 0; i < 3; ++i) {
        // These are the elements left by the last case, so that case has to stay last, or at least
        // leave 1, 2, 3 in the slots.
        EXPECT_EQ(&list->GetItem(i)->GetSceneObject().GetTransform(), &content->GetTransform().GetChild(i));
        EXPECT_EQ(list->GetItem(i)->Data(), i + 1);
    }
    // The slots were there before the list, so releasing it leaves them in place, where a copying
    // list would destroy its rows.
    list->Release();
    Frames(1);
    EXPECT_EQ(content->GetTransform().ChildCount(), 3u);
}

// A loop view 300 high over cells 100 high: three cells show at a time.
class UILoopListTest : public UIListTest {
protected:
    void SetUp() override {
        UIListTest::SetUp();
        Engine::UI::RectTransform& viewRect = Rect("view", nullptr);
        viewRect.SetSizeDelta({100, 300});
        view = &viewRect.GetSceneObject().AddComponent<Engine::UI::LoopScrollView>();
        view->SetHorizontal(false);
        view->SetVertical(true);
        Engine::UI::RectTransform& contentRect = Rect("cells", &viewRect.GetTransform());
        // Anchors and pivot sit at the top edge, so a positive y moves the content up and equals
        // the distance scrolled: y = 500 puts element 5 at the top of the view.
        contentRect.SetAnchorMin({0.5f, 1});
        contentRect.SetAnchorMax({0.5f, 1});
        contentRect.SetPivot({0.5f, 1});
        view->SetContent(&contentRect);
        view->SetViewport(&viewRect);
        list = owner->CreateUILoopList<Row, int>(view, &contentRect.GetSceneObject(), itemTemplate);
    }

    std::vector<int> Ten() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}; }
    // Lists the elements that currently have a cell, in index order, which includes cells that are
    // only partly in view.
    std::vector<int> Visible() const {
        std::vector<int> shown;
        for (int i = 0; i < view->TotalCount(); ++i) {
            if (view->CellOf(i) != nullptr) shown.push_back(i);
        }
        return shown;
    }
    // Cells in use are children of the content, returned ones are children of the view. The 1
    // taken off is the content itself: with 3 cells in use and 1 returned, 3 + 2 - 1 = 4.
    std::size_t CopiesMade() const {
        return view->Content()->GetSceneObject().GetTransform().ChildCount() +
               view->GetSceneObject().GetTransform().ChildCount() - 1;
    }

    Engine::UI::LoopScrollView* view = nullptr;
    std::shared_ptr<UILoopList<Row, int>> list;
};

TEST_F(UILoopListTest, StartAndScrollIndexesAreClampedIntoTheElements) {
    struct Case {
        int start;
        std::vector<int> visible;
    };
    // With the last argument false, the start is clamped to 0..9 but the content may run past its
    // end: -5 becomes 0, and 99 becomes 9, which then shows alone.
    for (const Case& c : std::vector<Case>{{-5, {0, 1, 2}}, {3, {3, 4, 5}}, {99, {9}}}) {
        SCOPED_TRACE(c.start);
        list->Refill(Ten(), c.start, 0, false);
        EXPECT_EQ(Visible(), c.visible);
    }
    // Filled content stops at the last whole viewport.
    list->Refill(Ten(), 99, 0, true);
    EXPECT_EQ(Visible(), (std::vector<int>{7, 8, 9}));

    list->Refill(Ten(), 0, 0, false);
    // Speed 0 jumps at once, with no frame needed. Index 12 is clamped to 9, and the offset again
    // stops at 700.
    list->ScrollTo(12, 0);
    EXPECT_EQ(Visible(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(list->GetItem(9)->Data(), 9);

    // At a speed the content moves over the frames.
    list->ScrollTo(0, 2000);
    Frames(1);
    // The offset fell from 700 to 500, so a frame covers 200. Three more frames could cover 600,
    // more than the 500 left, and the scroll has to end at exactly 0 instead of overshooting.
    EXPECT_FLOAT_EQ(view->ScrollOffset(), 500);
    Frames(3);
    EXPECT_FLOAT_EQ(view->ScrollOffset(), 0);
    EXPECT_FALSE(view->IsScrolling());
    EXPECT_EQ(Visible(), (std::vector<int>{0, 1, 2}));

    // With no elements every start is 0.
    list->Refill({}, 4, 0, true);
    list->ScrollTo(4, 0);
    EXPECT_THAT(Visible(), IsEmpty());
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(UILoopListTest, CellsScrolledOutAreReturnedAndReused) {
    list->Refill(Ten());
    EXPECT_EQ(list->GetItemCount(), 3);
    Row* first = list->GetItem(0);
    ASSERT_NE(first, nullptr);

    // Moving the content directly, as a drag would, leaves it to the view to exchange cells on the
    // next frame. Offset 500 covers 500 to 800, which is elements 5 to 7.
    view->Content()->SetAnchoredPosition({0, 500});
    Frames(1);
    EXPECT_EQ(list->GetItem(0), nullptr);
    EXPECT_EQ(Visible(), (std::vector<int>{5, 6, 7}));
    for (int i = 5; i <= 7; ++i) EXPECT_EQ(list->GetItem(i)->Data(), i);
    // Returned cells are reused before any copy is made.
    EXPECT_EQ(CopiesMade(), 3u);
    // Offset 250 covers 250 to 550, cutting through elements 2 and 5. Four cells are needed, so
    // one copy is made beyond the first three.
    view->Content()->SetAnchoredPosition({0, 250});
    Frames(1);
    EXPECT_EQ(Visible(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(CopiesMade(), 4u);
    view->Content()->SetAnchoredPosition({0, 0});
    Frames(1);
    EXPECT_EQ(CopiesMade(), 4u);
    // One cell waits inactive under the view.
    EXPECT_EQ(view->GetSceneObject().GetTransform().ChildCount(), 2u);
    EXPECT_FALSE(view->GetSceneObject().GetTransform().GetChild(1).GetSceneObject().ActiveSelf());
    // The item count follows the cells in use, the data count the elements: 3 against 10.
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->DataCount(), 10);
}

TEST_F(UILoopListTest, ABoundCellIsClosedBeforeItShowsItsElementAgain) {
    // Two elements leave room for a third in the view, so the one added next becomes visible
    // immediately.
    list->Refill({1, 2});
    TakeItems();
    list->AddItem(3);
    // The open cells are bound again; the new element gets a cell.
    EXPECT_THAT(TakeItems(), ElementsAre("close 1", "open 1", "close 2", "open 2", "init 0", "open 3"));
    list->Refresh();
    EXPECT_THAT(TakeItems(), ElementsAre("close 1", "open 1", "close 2", "open 2", "close 3", "open 3"));
    EXPECT_EQ(list->GetItemCount(), 3);

    // Cleaning closes the rows but keeps them for reuse; their release hooks run only at Release
    // below, still with their last elements.
    list->CleanAll();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->DataCount(), 0);
    EXPECT_THAT(TakeItems(), ElementsAre("close 1", "close 2", "close 3"));

    list->Release();
    EXPECT_THAT(TakeItems(), ElementsAre("release 1", "release 2", "release 3"));
    Frames(1);
    // Zero copies means that neither the content nor the view holds a cell any more, so the
    // returned ones are destroyed too.
    EXPECT_EQ(CopiesMade(), 0u);
}

}  // namespace
}  // namespace EngineFramework
