/*
 * Tests a scroll view that shows long lists with a small pool of items, and the widget base class
 * those items use. The fixture builds a view with a content rectangle and an item template; a test
 * hands it integers, moves the content or calls ResetToIndex, runs a frame, and checks which
 * elements the pooled children show and where. Scrolling is noticed in a frame, whereas SetDatas
 * and ResetToIndex take effect before they return. In most tests an element's value equals its
 * index, which lets one helper check both binding and position.
 */
#include "ui/engine/lists/SimpleRecyclingScrollView.h"

#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "platform/ui/UILayerFixture.h"
#include "ui/engine/lists/ScrollViewWidget.h"
#include "ui/engine/UIEngineTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Framework::FrameworkManager;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shows the element it was last refreshed with.
class Cell : public ScrollViewWidget {
public:
    // Starts at -1, which is no element's value, so an item that was never refreshed cannot pass
    // for one showing element 0.
    int data = -1;
    int inits = 0;
    int releases = 0;
    // Counts releases past the widget's own destruction.
    int* releasesSeen = nullptr;

    int clicks = 0;
    // Game code run by every refresh.
    static inline std::function<void(int)> refreshed;

    void Handle(Framework::Object*, Framework::Event::IEventArgs&) {}
    void Clicked() { ++clicks; }
    void Pointer(Engine::SceneObject*, Engine::UI::PointerEventData&) {}
    using ScrollViewWidget::RegisterButtonClickEvent;
    using ScrollViewWidget::RegisterClickEvent;
    using ScrollViewWidget::Subscribe;

protected:
    void OnInit() override { ++inits; }
    // The value is stored before the hook runs, so a hook that changes the view's data finds this
    // cell already up to date. The cast throws if the view passes on anything but an int.
    void OnRefresh(const std::any& value) override {
        data = std::any_cast<int>(value);
        if (refreshed) refreshed(data);
    }
    void OnRelease() override {
        ++releases;
        if (releasesSeen != nullptr) ++*releasesSeen;
    }
};

// A global count, as released cells may be destroyed before the test can look at them. It is not
// reset between tests, so a test sets it to zero itself.
int gReleases = 0;
class CountedCell : public Cell {
protected:
    void OnRelease() override { ++gReleases; }
};

struct Layout {
    bool vertical = true;
    Engine::Vector2 viewport{300, 1000};
    Engine::Vector2 item{100, 100};
    Engine::Vector2 spacing{0, 0};
    // Left, bottom, right, top.
    std::array<float, 4> padding{0, 0, 0, 0};
    int layoutCount = 3;
    bool autoLayout = false;
};

class RecyclingScrollViewTest : public Engine::UI::Testing::UILayerFixture {
protected:
    // The cell types are registered once per process, while the template is made afresh for each
    // test. The template must carry a RectTransform and a Cell, because the view builds its pool
    // items from it.
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
        static const bool registered = [] {
            Framework::RegisterType<Cell, ScrollViewWidget>("RecyclingScrollViewTest.Cell");
            Framework::RegisterType<CountedCell, Cell>("RecyclingScrollViewTest.CountedCell");
            return true;
        }();
        (void)registered;
        Cell::refreshed = nullptr;
        itemTemplate = &Engine::SceneObject::CreateTemplate("cell");
        itemTemplate->AddComponent<Engine::UI::RectTransform>();
        itemTemplate->AddComponent<Cell>();
    }
    void TearDown() override {
        // The hook captures a test's local variables by reference, so it must not outlive the test
        // body.
        Cell::refreshed = nullptr;
        FrameworkManager::Shutdown();
        UILayerFixture::TearDown();
    }

    // Builds the view on an inactive object and activates it once the settings are made, so that
    // it does not start half configured. Each call also replaces contentRect, so the child helpers
    // refer to the view made last.
    SimpleRecyclingScrollView& MakeView(const Layout& layout) {
        Engine::UI::RectTransform& viewRect = Rect("view", nullptr);
        viewRect.SetSizeDelta(layout.viewport);
        Engine::SceneObject& object = viewRect.GetSceneObject();
        object.SetActive(false);
        auto& view = object.AddComponent<SimpleRecyclingScrollView>();
        view.SetVertical(layout.vertical);
        view.SetHorizontal(!layout.vertical);
        view.SetViewport(&viewRect);
        contentRect = &Rect("content", &viewRect.GetTransform());
        view.SetContent(contentRect);
        view.SetItemSize(layout.item);
        view.SetSpacing(layout.spacing);
        view.SetPadding(layout.padding[0], layout.padding[1], layout.padding[2], layout.padding[3]);
        view.SetLayoutCount(layout.layoutCount);
        view.SetAutoLayout(layout.autoLayout);
        view.SetItemTemplate(itemTemplate);
        object.SetActive(true);
        return view;
    }

    // Makes consecutive values: Elements(3) gives 0, 1, 2, and Elements(200, 1000) gives 1000 to
    // 1199. A different start lets a test tell new data from old.
    static std::shared_ptr<const std::vector<int>> Elements(int count, int first = 0) {
        auto datas = std::make_shared<std::vector<int>>(count);
        std::iota(datas->begin(), datas->end(), first);
        return datas;
    }

    Engine::Transform& Child(int i) const { return contentRect->GetSceneObject().GetTransform().GetChild(i); }
    int ChildCount() const { return static_cast<int>(contentRect->GetSceneObject().GetTransform().ChildCount()); }
    // The result is dereferenced without a check, so this suits only children that have a Cell,
    // not those made from a bare template.
    Cell& CellAt(int i) const { return *Child(i).GetSceneObject().GetComponent<Cell>(); }
    Engine::UI::RectTransform& RectAt(int i) const { return *Engine::UI::RectTransform::Of(Child(i)); }
    // The pool shows elements first .. first + pool - 1 (those that exist),
    // each at its place, and hides the rest. Inside a line moved back to the
    // front the children's order is not kept, so only the set is checked.
    void ExpectBoundFrom(const SimpleRecyclingScrollView& view, int first, int count) const {
        std::vector<int> shown;
        for (int i = 0; i < ChildCount(); ++i) {
            if (!Child(i).GetSceneObject().ActiveSelf()) continue;
            shown.push_back(CellAt(i).data);
            EXPECT_EQ(RectAt(i).AnchoredPosition(), view.PositionOf(CellAt(i).data)) << "child " << i;
        }
        std::sort(shown.begin(), shown.end());
        std::vector<int> expected;
        for (int k = first; k < std::min(first + ChildCount(), count); ++k) expected.push_back(k);
        EXPECT_EQ(shown, expected);
    }
    // Collects the error messages and clears the console, so a second call returns only what was
    // logged since the first.
    std::vector<std::string> Errors() {
        std::vector<std::string> lines;
        for (const auto& message : console) {
            if (message.type == Engine::LogType::Error) lines.push_back(message.condition);
        }
        console.clear();
        return lines;
    }

    Engine::SceneObject* itemTemplate = nullptr;
    Engine::UI::RectTransform* contentRect = nullptr;
};

// Ten lines of 100 with their spacing cover the 1000 high viewport, and one more gives 11 lines of
// three, 33 items. The pool has this size even for ten elements; the 23 items left over are
// hidden.
TEST_F(RecyclingScrollViewTest, PoolFillsTheViewportPlusOneLine) {
    Layout layout;
    layout.spacing = {0, 5};
    layout.padding = {0, 20, 0, 10};
    auto& view = MakeView(layout);
    view.SetDatas(Elements(10), true);
    EXPECT_EQ(view.ItemsPerLine(), 3);
    EXPECT_EQ(view.PoolSize(), 33);
    EXPECT_EQ(ChildCount(), 33);
    EXPECT_EQ(view.LineCount(), 4);
    // Ten elements take four lines, the last with a single element. The height is the top and
    // bottom padding, four items of 100 and the three gaps between them, 445 in all.
    EXPECT_EQ(contentRect->SizeDelta(), (Engine::Vector2{300, 10 + 20 + 400 + 3 * 5}));
    for (int i = 0; i < ChildCount(); ++i) {
        EXPECT_EQ(RectAt(i).Pivot(), (Engine::Vector2{0.5f, 1}));
        EXPECT_EQ(CellAt(i).inits, 1);
    }
    ExpectBoundFrom(view, 0, 10);
    // Every element has an item already: nothing recycles.
    contentRect->SetAnchoredPosition({0, 300});
    Frames(1);
    EXPECT_EQ(view.CurrentLine(), 0);
    ExpectBoundFrom(view, 0, 10);
    EXPECT_THAT(Errors(), IsEmpty());
}

// The last item of a line needs no gap after it, so the count is the whole part of (length +
// spacing) / (item + spacing). With 100, 10 and 20 that is 120 / 30 = 4, while leaving out the
// added spacing would give only 3.
TEST_F(RecyclingScrollViewTest, AutoLayoutFitsWholeLinesWithTheirSpacing) {
    struct Case {
        bool vertical;
        float cross;
        float item;
        float spacing;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{true, 330, 100, 20, 2},
                                           {true, 330, 100, 0, 3},
                                           {true, 100, 10, 20, 4},
                                           {false, 330, 100, 20, 2},
                                           {false, 100, 10, 20, 4}}) {
        SCOPED_TRACE(std::to_string(c.cross) + "/" + std::to_string(c.item) + "/" + std::to_string(c.spacing));
        Layout layout;
        layout.vertical = c.vertical;
        layout.autoLayout = true;
        // The paddings come off the cross length.
        layout.padding = {5, 7, 5, 3};
        layout.viewport = c.vertical ? Engine::Vector2{c.cross + 10, 500} : Engine::Vector2{500, c.cross + 10};
        layout.item = {c.item, c.item};
        layout.spacing = {c.spacing, c.spacing};
        auto& view = MakeView(layout);
        view.SetDatas(Elements(3), true);
        EXPECT_EQ(view.ItemsPerLine(), c.expected);
    }
}

// The position along the scroll axis is the padding plus whole lines: -(7 + 55) = -62 when
// vertical, 20 + 55 = 75 when horizontal. Across it, the alignment decides from which edge the
// places are counted.
TEST_F(RecyclingScrollViewTest, ElementsArePlacedByTheAlignmentOfTheirLine) {
    struct Case {
        bool vertical;
        int alignment;
        Engine::Vector2 expected;
    };
    // Element 4 with three per line: line 1, place 1.
    const std::vector<Case> cases = {
        {true, 0, {0, -62}},    {true, 1, {-70, -62}}, {true, 2, {60, -62}}, {true, 7, {110, -62}},
        {false, 0, {75, 0}},    {false, 1, {75, 33}},  {false, 2, {75, -31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical) + " alignment " + std::to_string(c.alignment));
        Layout layout;
        layout.vertical = c.vertical;
        if (c.vertical) {
            layout.viewport = {500, 400};
            layout.item = {100, 50};
            layout.spacing = {10, 5};
            layout.padding = {20, 9, 30, 7};
        } else {
            layout.viewport = {500, 400};
            layout.item = {50, 100};
            layout.spacing = {5, 10};
            layout.padding = {20, 9, 30, 7};
        }
        auto& view = MakeView(layout);
        // Both alignments get the same number, but only the one across the scroll axis affects the
        // result.
        view.SetVerticalAlignment(static_cast<VerticalAlignment>(c.alignment));
        view.SetHorizontalAlignment(static_cast<HorizontalAlignment>(c.alignment));
        view.SetDatas(Elements(10), true);
        EXPECT_EQ(view.PositionOf(4), c.expected);
        EXPECT_EQ(RectAt(4).AnchoredPosition(), c.expected);
        // Items and content share the anchor at the middle of the starting edge, the top when
        // vertical and the left when horizontal. The offsets above are measured from it.
        const Engine::Vector2 anchor = c.vertical ? Engine::Vector2{0.5f, 1} : Engine::Vector2{0, 0.5f};
        EXPECT_EQ(RectAt(4).AnchorMin(), anchor);
        EXPECT_EQ(contentRect->Pivot(), anchor);
    }
}

// A jump of five lines in one frame moves five lines, on either axis, and
// the way back moves them back.
TEST_F(RecyclingScrollViewTest, OneNotificationMovesEveryLineTheJumpNeeds) {
    for (const bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Layout layout;
        layout.vertical = vertical;
        layout.viewport = vertical ? Engine::Vector2{300, 1000} : Engine::Vector2{1000, 300};
        auto& view = MakeView(layout);
        view.SetDatas(Elements(1000), true);
        ASSERT_EQ(view.PoolSize(), 33);
        // The content moves up (positive y) or left (negative x) as the view scrolls on. At 501
        // five lines of 100 have gone by, so the first element shown is 5 * 3 = 15.
        contentRect->SetAnchoredPosition(vertical ? Engine::Vector2{0, 501} : Engine::Vector2{-501, 0});
        Frames(1);
        EXPECT_EQ(view.CurrentLine(), 5);
        ExpectBoundFrom(view, 15, 1000);
        contentRect->SetAnchoredPosition({0, 0});
        Frames(1);
        EXPECT_EQ(view.CurrentLine(), 0);
        ExpectBoundFrom(view, 0, 1000);
    }
}

TEST_F(RecyclingScrollViewTest, ResetToIndexPutsTheLineAtTheStart) {
    Layout layout;
    layout.vertical = false;
    layout.viewport = {300, 200};
    layout.spacing = {10, 0};
    layout.padding = {10, 0, 0, 0};
    layout.layoutCount = 2;
    auto& view = MakeView(layout);
    view.SetDatas(Elements(100), true);
    // The viewport of 300 takes three columns of 110, and with the spare one that makes 4 * 2 = 8
    // items.
    ASSERT_EQ(view.PoolSize(), 8);
    view.ResetToIndex(5);
    EXPECT_EQ(contentRect->AnchoredPosition(), (Engine::Vector2{-560, 0}));
    EXPECT_EQ(view.CurrentLine(), 5);
    ExpectBoundFrom(view, 10, 100);
    // The move is not told as a scroll.
    Frames(1);
    EXPECT_EQ(view.CurrentLine(), 5);
    // Past the end, the elements are hidden.
    view.ResetToIndex(48);
    ExpectBoundFrom(view, 96, 100);
}

TEST_F(RecyclingScrollViewTest, NewDataKeepsThePositionOnlyWhileItsLineExists) {
    Layout layout;
    layout.viewport = {300, 500};
    auto& view = MakeView(layout);
    view.SetDatas(Elements(100), true);
    view.ResetToIndex(20);
    view.SetDatas(Elements(10), false);
    EXPECT_EQ(view.CurrentLine(), 0);
    EXPECT_EQ(contentRect->AnchoredPosition(), (Engine::Vector2{0, 0}));
    EXPECT_EQ(view.LineCount(), 4);
    ExpectBoundFrom(view, 0, 10);

    view.SetDatas(Elements(100), true);
    view.ResetToIndex(3);
    const Engine::Vector2 kept = contentRect->AnchoredPosition();
    view.SetDatas(Elements(200, 1000), false);
    EXPECT_EQ(contentRect->AnchoredPosition(), kept);
    EXPECT_EQ(view.CurrentLine(), 3);
    EXPECT_EQ(contentRect->SizeDelta().y, 67 * 100);
    // The visible items show the new elements in place.
    for (int i = 0; i < ChildCount(); ++i) EXPECT_EQ(CellAt(i).data, 1000 + 9 + i);

    // A list the pool holds whole never recycles, so it is bound whole.
    view.ResetToIndex(3);
    view.SetDatas(Elements(15), false);
    EXPECT_EQ(view.CurrentLine(), 0);
    ExpectBoundFrom(view, 0, 15);
    contentRect->SetAnchoredPosition({0, 0});
    Frames(1);
    ExpectBoundFrom(view, 0, 15);
}

// An item's refresh that sets new data in the middle of a scroll pass: the
// pass stops, and the view shows the new data from its start.
TEST_F(RecyclingScrollViewTest, NewDataFromARefreshDuringAScrollEndsThePass) {
    Layout layout;
    auto& view = MakeView(layout);
    view.SetDatas(Elements(1000), true);
    ASSERT_EQ(view.PoolSize(), 33);
    bool replaced = false;
    Cell::refreshed = [&](int element) {
        // Element 34 is in the first line brought in by the scroll, elements 33 to 35, so the data
        // changes with most of the jump still to come. The flag also matters later: the second
        // scroll brings in element 34 of the new data and must not replace it again.
        if (element != 34 || replaced) return;
        replaced = true;
        view.SetDatas(Elements(500), true);
    };
    contentRect->SetAnchoredPosition({0, 501});
    Frames(1);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(view.CurrentLine(), 0);
    EXPECT_EQ(contentRect->AnchoredPosition(), (Engine::Vector2{0, 0}));
    // 500 elements at three per line need 166 full lines and one more for the last two.
    EXPECT_EQ(view.LineCount(), 167);
    ExpectBoundFrom(view, 0, 500);
    Frames(1);
    EXPECT_EQ(view.CurrentLine(), 0);
    ExpectBoundFrom(view, 0, 500);
    // Scrolling goes on from there.
    contentRect->SetAnchoredPosition({0, 201});
    // This shows that the interrupted pass has left the view able to recycle: at 201 two lines
    // have gone by, so it starts at element 6.
    Frames(1);
    EXPECT_EQ(view.CurrentLine(), 2);
    ExpectBoundFrom(view, 6, 500);
}

TEST_F(RecyclingScrollViewTest, MisconfiguredViewsMakeNoItems) {
    struct Case {
        bool vertical;
        bool horizontal;
        Engine::Vector2 item;
        const char* error;
    };
    const std::vector<Case> cases = {
        {true, true, {100, 100}, "[SimpleRecyclingScrollView]ScrollView don't allow set vertical and horizontal, please fix."},
        {false, false, {100, 100},
         "[SimpleRecyclingScrollView]ScrollView don't allow set vertical and horizontal is equal, please fix."},
        {true, false, {0, 100}, "[SimpleRecyclingScrollView]ItemSize or viewport size error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Layout layout;
        layout.item = c.item;
        auto& view = MakeView(layout);
        // The axes are changed after the view was activated and still count, because the item
        // set-up is done by the first SetDatas.
        view.SetVertical(c.vertical);
        view.SetHorizontal(c.horizontal);
        view.SetDatas(Elements(10), true);
        // A failed set-up logs its reason and leaves no items per line, which SetDatas then
        // reports with a second message.
        EXPECT_THAT(Errors(), ElementsAre(c.error, "[SimpleRecyclingScrollView]mRealLayoutCount count is zero."));
        EXPECT_EQ(ChildCount(), 0);
        EXPECT_FALSE(view.Enabled());
        // The set-up is not tried again.
        view.SetDatas(Elements(10), true);
        // Only the second message comes back, so the reason is logged once, however often data is
        // set.
        EXPECT_THAT(Errors(), ElementsAre("[SimpleRecyclingScrollView]mRealLayoutCount count is zero."));
    }
}

TEST_F(RecyclingScrollViewTest, SurplusAuthoredChildrenGoAndTheRestGetTheItemAnchoring) {
    Layout layout;
    layout.viewport = {300, 200};
    layout.layoutCount = 1;
    auto& view = MakeView(layout);
    for (int i = 0; i < 5; ++i) {
        Engine::UI::RectTransform& rect = Rect("authored", &contentRect->GetSceneObject().GetTransform());
        // These children stand for items already placed under the content by hand. They are
        // initialised here, so the view's release of the surplus ones reaches OnRelease.
        rect.GetSceneObject().AddComponent<CountedCell>().Init();
    }
    gReleases = 0;
    view.SetDatas(Elements(10), true);
    // A viewport of 200 needs two lines of one item plus the spare, so three of the five children
    // are kept and two are released.
    EXPECT_EQ(view.PoolSize(), 3);
    EXPECT_EQ(ChildCount(), 3);
    EXPECT_EQ(gReleases, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RectAt(i).AnchorMin(), (Engine::Vector2{0.5f, 1}));
    ExpectBoundFrom(view, 0, 10);
    Frames(1);
    // The frame gives destruction time to take place; the count stays at 2, so destroying a
    // released widget does not release it again.
    EXPECT_EQ(gReleases, 2);
}

// A missing widget is logged but is no reason to drop the item: it still counts in the pool and is
// shown or hidden as usual.
TEST_F(RecyclingScrollViewTest, ItemsWithoutAWidgetStayInThePool) {
    itemTemplate = &Engine::SceneObject::CreateTemplate("bare");
    itemTemplate->AddComponent<Engine::UI::RectTransform>();
    Layout layout;
    layout.viewport = {300, 100};
    layout.layoutCount = 1;
    auto& view = MakeView(layout);
    view.SetDatas(Elements(1), true);
    EXPECT_EQ(view.PoolSize(), 2);
    // The first message comes once for each of the two items created. The last comes once, for the
    // only element there is to show.
    EXPECT_THAT(Errors(),
                ElementsAre("[SimpleRecyclingScrollView]CreateItem error don't find 'ScrollViewWidget' component in widget.",
                            "[SimpleRecyclingScrollView]CreateItem error don't find 'ScrollViewWidget' component in widget.",
                            "[SimpleRecyclingScrollView]ShowItem error don't find 'ScrollViewWidget' component in "
                            "widget, index = 0, realIndex = 0"));
    EXPECT_TRUE(Child(0).GetSceneObject().ActiveSelf());
    EXPECT_FALSE(Child(1).GetSceneObject().ActiveSelf());
}

// Registers a widget with a button, a pointer listener and the event manager, then checks that one
// Release undoes all three.
TEST_F(RecyclingScrollViewTest, AWidgetUndoesWhatItRegisteredAtRelease) {
    // Subscribe needs the event manager, so it is created and started before the widget registers
    // anything. TearDown shuts it down again.
    auto* events = FrameworkManager::CreateManager<Framework::Event::IEventManager>();
    FrameworkManager::InitDone();
    auto& object = Rect("item", nullptr).GetSceneObject();
    auto& cell = object.AddComponent<Cell>();
    int releasesSeen = 0;
    cell.releasesSeen = &releasesSeen;
    cell.Init();
    auto& buttonObject = Rect("button", nullptr).GetSceneObject();
    auto& button = buttonObject.AddComponent<Engine::UI::Button>();
    int other = 0;
    button.OnClick().Add([&] { ++other; });
    cell.RegisterButtonClickEvent(&buttonObject, Framework::MakeDelegate<&Cell::Clicked>(&cell));
    // Existing listeners stay.
    button.OnClick().Invoke();
    EXPECT_EQ(cell.clicks, 1);
    EXPECT_EQ(other, 1);
    cell.RegisterClickEvent(&object, Framework::MakeDelegate<&Cell::Pointer>(&cell));
    EXPECT_EQ(PointerEventListener::Get(object).OnClick().Count(), 1u);

    const auto handler = Framework::MakeDelegate<&Cell::Handle>(&cell);
    cell.Subscribe(7, handler);
    // Recorded again, then refused by the event manager.
    EXPECT_THROW(cell.Subscribe(7, handler), Framework::FrameworkException);
    // The refused second call has not disturbed the first subscription. Release must then cope
    // with the handler having been recorded twice but subscribed once.
    EXPECT_TRUE(events->Check(7, handler));

    cell.Release();
    EXPECT_EQ(cell.releases, 1);
    EXPECT_FALSE(events->Check(7, handler));
    // Release leaves the button without any listener, so the test's own counter, added before the
    // widget's, is gone as well.
    EXPECT_TRUE(button.OnClick().Empty());
    EXPECT_TRUE(PointerEventListener::Get(object).OnClick().Empty());
    // Destroying a released widget does not release it again.
    Engine::Destroy(&object);
    // Destruction is carried out by the time this frame ends. The cell can no longer be read then,
    // so the local count is checked.
    Frames(1);
    EXPECT_EQ(releasesSeen, 1);
}

}  // namespace
}  // namespace EngineFramework
