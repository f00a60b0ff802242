/*
 * Follows groups of widgets that a window builds from one template and a list of data items. The
 * fixture makes an initialised but closed window with a list object as parent, and Cell writes
 * each of its callbacks to a shared log. Tests create, refresh and destroy groups by id, then
 * compare the log, the completion ids and the child order. The log order matters: a reused widget
 * is closed before it is fed and opened again. Template loads finish at once, or on demand where a
 * test needs to act while a load is pending.
 */
#include "platform/engine/scene/Instantiation.h"
#include "support/PoolCounts.h"
#include "ui/engine/windows/UIWidget.h"
#include "ui/engine/windows/UIWindow.h"
#include "ui/engine/windows/WidgetGroupInfo.h"
#include "ui/engine/WindowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Framework::Testing::FakeCompletion;
using Framework::Testing::PooledInUse;

// Points at the running test's log and is null between tests, so a widget that is torn down late
// writes nothing.
std::vector<std::string>* gLog = nullptr;

// Each copy is named w1, w2, ... in the order the widgets were initialised.
class Cell : public UIWidget {
public:
    // Counts initialisations over a whole test and never goes back, so a name such as w4 proves
    // that a new copy was made instead of an old one reused.
    static inline int made = 0;
    std::string name;

protected:
    void OnInit() override { name = "w" + std::to_string(++made); }
    void OnFeedUIData(const std::any& data) override { Log("feed " + Text(data)); }
    void OnOpen(const std::any& data) override { Log("open " + Text(data)); }
    void OnClose() override { Log("close"); }
    void OnRelease() override { Log("release"); }

private:
    static std::string Text(const std::any& data) {
        // Empty data is written as "none"; other data must hold an int or the cast throws.
        return data.has_value() ? std::to_string(std::any_cast<int>(data)) : std::string("none");
    }
    void Log(const std::string& what) {
        if (gLog) gLog->push_back(name + " " + what);
    }
};

// Registered but not attached to a template, so that a lookup by type has a class that matches no
// widget.
class OtherCell : public UIWidget {};
class Panel : public UIWindow {};

class UIWindowWidgetsTest : public Testing::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        static const bool registered = [] {
            Framework::RegisterType<Cell, UIWidget>("UIWindowWidgetsTest.Cell");
            Framework::RegisterType<OtherCell, UIWidget>("UIWindowWidgetsTest.OtherCell");
            Framework::RegisterType<Panel, UIWindow>("UIWindowWidgetsTest.Panel");
            return true;
        }();
        (void)registered;
        gLog = &log;
        Cell::made = 0;
        Template<Cell>("UI/Cell");
        // A copy without the widget class makes no widget.
        Engine::SceneObject& bare = Engine::SceneObject::CreateTemplate("Bare");
        bare.AddComponent<Engine::UI::RectTransform>();
        Serve("UI/Bare", bare);
        Engine::SceneObject& object = Engine::SceneObject::Create("Panel");
        object.AddComponent<Engine::UI::RectTransform>();
        window = &object.AddComponent<Panel>();
        // The window is initialised but left closed, since several tests depend on creating
        // widgets before it opens.
        window->Init(object, "main", "Panel");
        list = &Rect("List", &object.GetTransform());
    }
    void TearDown() override {
        // A test that releases the window itself sets the pointer to null, so it is not released
        // twice.
        if (window != nullptr) window->Release();
        gLog = nullptr;
        WindowFixture::TearDown();
    }

    int Create(std::vector<int> items, const std::string& asset = "UI/Cell") {
        std::vector<std::any> datas(items.begin(), items.end());
        // With an immediate load the callback runs before CreateWidgets returns, so it takes the
        // group id from its argument and not from the result.
        return window->CreateWidgets<Cell>("main", asset, list, std::move(datas), [this](int id) { completes.push_back(id); });
    }
    std::vector<std::string> Names(int id) {
        std::vector<std::string> names;
        for (Cell* cell : window->GetWidgets<Cell>(id)) names.push_back(cell ? cell->name : "-");
        return names;
    }
    std::vector<std::string> Siblings() {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < list->GetTransform().ChildCount(); ++i) {
            auto* cell = list->GetTransform().GetChild(i).GetSceneObject().GetComponent<Cell>();
            // A child without a Cell, such as the footer or a bare copy, shows as "-".
            names.push_back(cell ? cell->name : "-");
        }
        return names;
    }
    // Takes the entries and leaves the log empty, so each check sees only what happened since the
    // last one.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    Panel* window = nullptr;
    Engine::UI::RectTransform* list = nullptr;
    std::vector<std::string> log;
    std::vector<int> completes;
};

TEST_F(UIWindowWidgetsTest, WidgetsBuiltOnAClosedWindowStayClosedUntilARefresh) {
    const int id = Create({1, 2, 3});
    EXPECT_THAT(completes, ElementsAre(id));
    // On a closed window the copies are made and the completion is reported, but nothing is fed or
    // opened and the objects stay inactive.
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(Names(id), ElementsAre("w1", "w2", "w3"));
    EXPECT_THAT(Siblings(), ElementsAre("w1", "w2", "w3"));
    for (Cell* cell : window->GetWidgets<Cell>(id)) {
        EXPECT_EQ(cell->Id(), id);
        EXPECT_EQ(cell->Window(), window);
        EXPECT_FALSE(cell->GetSceneObject().ActiveSelf());
        EXPECT_EQ(cell->GetTransform().Parent(), &list->GetTransform());
    }
    window->Open(1, nullptr, {});
    EXPECT_THAT(TakeLog(), IsEmpty());  // opening the window opens no widget

    window->RefreshWidgets(id, {4, 5, 6}, nullptr);
    // The item count is unchanged, so the same three widgets are reused. They were never opened,
    // so no close comes first.
    EXPECT_THAT(TakeLog(), ElementsAre("w1 feed 4", "w1 open 4", "w2 feed 5", "w2 open 5", "w3 feed 6", "w3 open 6"));
    window->Close();
    EXPECT_THAT(TakeLog(), ElementsAre("w1 close", "w2 close", "w3 close"));
    EXPECT_TRUE(window->HasWidgetGroup(id));  // a close keeps the groups
}

TEST_F(UIWindowWidgetsTest, ARefreshDropsFromTheBackAndAddsAsLastSiblings) {
    window->Open(1, nullptr, {});
    const int id = Create({1, 2, 3});
    EXPECT_THAT(TakeLog(), ElementsAre("w1 feed 1", "w1 open 1", "w2 feed 2", "w2 open 2", "w3 feed 3", "w3 open 3"));

    window->RefreshWidgets(id, {7}, [this](int done) { completes.push_back(-done); });
    // Going from three items to one drops w3 and then w2. The kept w1 is closed and fed the new
    // item, so it never changes data while open.
    EXPECT_THAT(TakeLog(), ElementsAre("w3 close", "w3 release", "w2 close", "w2 release", "w1 close", "w1 feed 7",
                                       "w1 open 7"));
    EXPECT_THAT(Names(id), ElementsAre("w1"));
    EXPECT_THAT(completes, ElementsAre(id, -id));

    // The extra child shows that new widgets go to the very end of the parent, not next to the
    // rest of their group.
    Rect("Footer", &list->GetTransform());
    window->RefreshWidgets(id, {8, 9, 10}, nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre("w1 close", "w1 feed 8", "w1 open 8", "w4 feed 9", "w4 open 9", "w5 feed 10",
                                       "w5 open 10"));
    EXPECT_THAT(Names(id), ElementsAre("w1", "w4", "w5"));
    // Released widgets stay where they are until their parent goes.
    EXPECT_THAT(Siblings(), ElementsAre("w1", "w2", "w3", "-", "w4", "w5"));

    // Empty data counts as no items, so the whole group is emptied. The group itself remains, and
    // the next refresh fills it with a new widget, w6.
    window->RefreshWidget(id, std::any(), nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre("w5 close", "w5 release", "w4 close", "w4 release", "w1 close", "w1 release"));
    EXPECT_EQ(window->GetWidget(id), nullptr);
    window->RefreshWidget(id, std::any(11), nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre("w6 feed 11", "w6 open 11"));
}

TEST_F(UIWindowWidgetsTest, ARefreshDuringTheTemplateLoadReplacesTheCreation) {
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    const int id = Create({1, 2});
    // The load is still pending, so the refresh replaces both the data and the callback. Only -id
    // is reported in the end, never id.
    window->RefreshWidgets(id, {5}, [this](int done) { completes.push_back(-done); });
    EXPECT_FALSE(window->HasWidgetGroup(id));
    assetHelper->Complete();
    // Built once from the refresh's data, opened on a closed window.
    EXPECT_THAT(TakeLog(), ElementsAre("w1 feed 5", "w1 open 5"));
    EXPECT_THAT(completes, ElementsAre(-id));
    EXPECT_THAT(Names(id), ElementsAre("w1"));
}

TEST_F(UIWindowWidgetsTest, GroupIdsAreNeverReusedAndADestroyedGroupBuildsNothingLater) {
    EXPECT_EQ(Create({1}), 1);
    EXPECT_EQ(Create({}), 2);
    // An empty creation still uses up an id and reports completion, but it leaves no group behind.
    EXPECT_FALSE(window->HasWidgetGroup(2));  // no items: no list
    window->DestroyWidgetGroup(1);
    EXPECT_THAT(TakeLog(), ElementsAre("w1 release"));  // closed already: only released
    EXPECT_FALSE(window->HasWidgetGroup(1));
    EXPECT_EQ(Create({1}), 3);

    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    const int late = Create({4, 5});
    EXPECT_EQ(late, 4);
    // Destroying the group while its template loads must cancel the creation, or the finished load
    // would build widgets that nobody can reach.
    window->DestroyWidgetGroup(late);
    assetHelper->Complete();
    EXPECT_FALSE(window->HasWidgetGroup(late));
    EXPECT_THAT(completes, ElementsAre(1, 2, 3));
    // Two cells in all, from groups 1 and 3; the cancelled group made none.
    EXPECT_EQ(Cell::made, 2);
    window->RefreshWidgets(late, {6}, [this](int done) { completes.push_back(done); });  // no info: nothing
    EXPECT_THAT(completes, ElementsAre(1, 2, 3));
}

TEST_F(UIWindowWidgetsTest, LookupsAndSingleDestroys) {
    window->Open(1, nullptr, {});
    const int id = Create({1, 2, 3});
    // No parent is given, so the widget ends up without one.
    const int plain = window->CreateWidget<Cell>("UI/Cell", nullptr, std::any(9), nullptr);  // package looked up
    // Throws away the entries of the creations, so that the later checks see only the destroys.
    TakeLog();
    ASSERT_NE(window->GetWidget<Cell>(plain), nullptr);
    EXPECT_EQ(window->GetWidget<Cell>(plain)->GetTransform().Parent(), nullptr);
    EXPECT_EQ(window->GetWidget(Framework::TypeOf<OtherCell>(), id), nullptr);
    // For a type that does not match, the list keeps its length and holds nulls, so positions
    // still line up with the items. An unknown group gives an empty list.
    EXPECT_THAT(window->GetWidgets(Framework::TypeOf<OtherCell>(), id), ElementsAre(nullptr, nullptr, nullptr));
    EXPECT_THAT(window->GetWidgets(99), IsEmpty());

    auto* second = window->GetWidgets(id)[1];
    // A widget of another group and the indexes 7 and -1 are all ignored without touching either
    // group.
    window->DestroyWidget(plain, second);  // not in that group
    window->DestroyWidget(id, 7);
    window->DestroyWidget(id, -1);
    EXPECT_THAT(TakeLog(), IsEmpty());
    window->DestroyWidget(id, second);
    // With w2 gone the group is w1, w3, so index 0 removes w1 and leaves w3.
    window->DestroyWidget(id, 0);
    EXPECT_THAT(TakeLog(), ElementsAre("w2 close", "w2 release", "w1 close", "w1 release"));
    EXPECT_THAT(Names(id), ElementsAre("w3"));
}

TEST_F(UIWindowWidgetsTest, AFailedTemplateOrOneWithoutTheClassMakesNoWidgets) {
    const int missing = Create({1}, "UI/Missing");
    // A failed load still reports completion, so a caller waiting for it is not left hanging.
    EXPECT_THAT(completes, ElementsAre(missing));
    EXPECT_FALSE(window->HasWidgetGroup(missing));
    const int bare = Create({1, 2}, "UI/Bare");
    EXPECT_THAT(completes, ElementsAre(missing, bare));
    // This template did load, so the group exists, but its copies carry no widget class and the
    // lookup gives null.
    EXPECT_TRUE(window->HasWidgetGroup(bare));
    EXPECT_EQ(window->GetWidget(bare), nullptr);
    EXPECT_EQ(list->GetTransform().ChildCount(), 2u);  // the copies stay

    // A later refresh loads the missing template again.
    Template<Cell>("UI/Missing");
    window->RefreshWidgets(missing, {3}, [this](int done) { completes.push_back(-done); });
    EXPECT_THAT(completes, ElementsAre(missing, bare, -missing));
    EXPECT_THAT(TakeLog(), ElementsAre("w1 feed 3", "w1 open 3"));
}

TEST_F(UIWindowWidgetsTest, AReleaseFreesEveryGroupAndForgetsPendingLoads) {
    // Taken as a baseline, because the pool is shared and the count may not start at zero.
    const int before = PooledInUse<WidgetGroupInfo>();
    Create({1, 2});
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    Create({3});
    // The group that is still loading holds an info object too, which makes two.
    EXPECT_EQ(PooledInUse<WidgetGroupInfo>(), before + 2);
    window->Release();
    // The window was never opened, so w1 and w2 are released without a close.
    EXPECT_THAT(TakeLog(), ElementsAre("w1 release", "w2 release"));
    EXPECT_EQ(PooledInUse<WidgetGroupInfo>(), before);
    assetHelper->Complete();
    // The load that finishes after the release builds nothing, so the count stays at the two cells
    // made before.
    EXPECT_EQ(Cell::made, 2);
    window = nullptr;
    pump.Step();
}

}  // namespace
}  // namespace EngineFramework
