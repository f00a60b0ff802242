/*
 * Drives an EventSystem with pointer positions and checks which receivers hear which events, and
 * in what order. The receivers write "<object> <event>" through a global pointer into the
 * fixture's trace. A test builds boxes on an overlay canvas, adds receivers, sends presses, moves
 * and releases, then reads the trace with Take, which also empties it, so an expectation covers
 * what happened since the previous Take. The fixture must have run SetUp first, because it
 * registers the receiver types, connects the trace and creates the event system.
 */
#include "platform/ui/events/EventSystem.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/CanvasGroup.h"
#include "platform/ui/UILayerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Engine::UI::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// AddComponent builds receivers without arguments, so they reach the running test's trace through
// this pointer. It is null outside a test, and Note then drops the event.
std::vector<std::string>* gTrace = nullptr;

void Note(const Component& receiver, const char* event) {
    if (gTrace) gTrace->push_back(receiver.Name() + " " + event);
}

// Receivers of some kinds, each writing "<object> <event>".
class ClickReceiver : public UIBehaviour, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { Note(*this, "click"); }
};
// Handles down, up and click, so it takes a press as a down receiver. ClickReceiver can take one
// only through its click handler.
class PressReceiver : public UIBehaviour,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler {
public:
    void OnPointerDown(PointerEventData&) override { Note(*this, "down"); }
    void OnPointerUp(PointerEventData&) override { Note(*this, "up"); }
    void OnPointerClick(PointerEventData&) override { Note(*this, "click"); }
};
// Has no down, up or click handler: on an object of its own it can take the drag but never the
// press.
class DragReceiver : public UIBehaviour,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    void OnInitializePotentialDrag(PointerEventData&) override { Note(*this, "potential drag"); }
    void OnBeginDrag(PointerEventData&) override { Note(*this, "begin drag"); }
    // Writes the horizontal delta only, cut to a whole number, so a purely vertical drag reads
    // "drag 0". The temporary string lives until Note returns, which keeps the c_str() pointer
    // valid for the call.
    void OnDrag(PointerEventData& data) override {
        Note(*this, ("drag " + std::to_string(static_cast<int>(data.delta.x))).c_str());
    }
    void OnEndDrag(PointerEventData&) override { Note(*this, "end drag"); }
};
class HoverReceiver : public UIBehaviour, public IPointerEnterHandler, public IPointerExitHandler {
public:
    void OnPointerEnter(PointerEventData&) override { Note(*this, "enter"); }
    void OnPointerExit(PointerEventData&) override { Note(*this, "exit"); }
};
class OtherReceiver : public UIBehaviour, public IScrollHandler, public ICancelHandler {
public:
    void OnScroll(PointerEventData& data) override {
        Note(*this, ("scroll " + std::to_string(static_cast<int>(data.scrollDelta.y))).c_str());
    }
    void OnCancel(PointerEventData&) override { Note(*this, "cancel"); }
};
// Leaves nothing in the trace; its failure shows up in the console instead.
class ThrowingReceiver : public UIBehaviour, public IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("receiver failed"); }
};
// Counts group changes instead of tracing them, so a test can tell how many setter calls on a
// group above were announced.
class GroupNotice : public UIBehaviour {
public:
    int notices = 0;
    void OnCanvasGroupChanged() override { ++notices; }
};

class EventSystemTest : public UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        // SetUp runs before every test, but a static local is initialised once per process, so the
        // types are registered a single time however many tests run.
        static const bool registered = [] {
            Framework::RegisterType<ClickReceiver, UIBehaviour>("Engine.UI.Testing.ClickReceiver");
            Framework::RegisterType<PressReceiver, UIBehaviour>("Engine.UI.Testing.PressReceiver");
            Framework::RegisterType<DragReceiver, UIBehaviour>("Engine.UI.Testing.DragReceiver");
            Framework::RegisterType<HoverReceiver, UIBehaviour>("Engine.UI.Testing.HoverReceiver");
            Framework::RegisterType<OtherReceiver, UIBehaviour>("Engine.UI.Testing.OtherReceiver");
            Framework::RegisterType<ThrowingReceiver, UIBehaviour>("Engine.UI.Testing.ThrowingReceiver");
            Framework::RegisterType<GroupNotice, UIBehaviour>("Engine.UI.Testing.GroupNotice");
            return true;
        }();
        (void)registered;
        // Connected before the scene is built, so that no event from the test's objects is missed.
        gTrace = &trace;
        events = &SceneObject::Create("events").AddComponent<EventSystem>();
        canvas = &OverlayCanvas("canvas");
    }
    void TearDown() override {
        // Disconnected before the base teardown: whatever a receiver notes while the scene is
        // taken down is dropped and does not reach the trace.
        gTrace = nullptr;
        UILayerFixture::TearDown();
    }
    // Swaps in an empty vector while returning the old one. A second call with no events between
    // gives an empty list.
    std::vector<std::string> Take() { return std::exchange(trace, {}); }
    Transform& Root() { return canvas->GetTransform(); }

    std::vector<std::string> trace;
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(EventSystemTest, AClickIsDownUpAndClickOnThePressedReceiver) {
    Image& button = Box("button", Root(), 100, 100, 100, 100);
    button.GetSceneObject().AddComponent<PressReceiver>();
    events->PointerDown({150, 150});
    EXPECT_EQ(events->Pointer().PointerPress(), &button.GetSceneObject());
    // The release is 2 px from the press but still inside the box, which spans 100 to 200, so the
    // click follows the up.
    events->PointerUp({152, 150});
    EXPECT_THAT(Take(), ElementsAre("button down", "button up", "button click"));
    // Released elsewhere: up, no click.
    events->PointerDown({150, 150});
    // (400, 400) lies outside the box. The up still goes to the object that took the press,
    // wherever the pointer is; only the click depends on what is under it.
    events->PointerUp({400, 400});
    EXPECT_THAT(Take(), ElementsAre("button down", "button up"));
    EXPECT_EQ(events->Pointer().PointerPress(), nullptr);
}

// With no down receiver the nearest click receiver takes the press: no
// down event, and the click when released on it.
TEST_F(EventSystemTest, PressWithoutADownReceiverGoesToTheNearestClickReceiver) {
    RectTransform& panel = Stretch("panel", Root());
    panel.GetSceneObject().AddComponent<ClickReceiver>();
    Box("icon", panel.GetTransform(), 100, 100, 100, 100);
    events->PointerDown({150, 150});
    // The two differ on purpose: PointerPress is the object whose receiver took the press,
    // RawPointerPress the graphic that was actually hit.
    EXPECT_EQ(events->Pointer().PointerPress(), &panel.GetSceneObject());
    EXPECT_EQ(events->Pointer().RawPointerPress()->Name(), "icon");
    events->PointerUp({150, 150});
    EXPECT_THAT(Take(), ElementsAre("panel click"));
}

TEST_F(EventSystemTest, DragOnOneReceiverStartsPastTheThreshold) {
    Image& item = Box("item", Root(), 100, 100, 300, 300);
    item.GetSceneObject().AddComponent<PressReceiver>();
    item.GetSceneObject().AddComponent<DragReceiver>();
    events->PointerDown({150, 150});
    events->PointerMove({159, 150});  // 9 px: not yet
    EXPECT_THAT(Take(), ElementsAre("item down", "item potential drag"));
    // This one move both begins the drag and delivers its first step. The delta counts from the
    // previous move, not from the press: 165 - 159 = 6, then 175 - 165 = 10.
    events->PointerMove({165, 150});
    events->PointerMove({175, 150});
    // Press and drag belong to the same object, so the drag leaves the press alone: up and click
    // still come, and the end of the drag comes last.
    events->PointerUp({175, 150});
    EXPECT_THAT(Take(), ElementsAre("item begin drag", "item drag 6", "item drag 10", "item up", "item click",
                                    "item end drag"));
}

// Pressed on an item of a draggable list: once the list drags, the item
// gets its up and loses the press and the click.
TEST_F(EventSystemTest, DragAcrossNestedReceiversTakesThePressAway) {
    RectTransform& list = Stretch("list", Root());
    list.GetSceneObject().AddComponent<DragReceiver>();
    Image& item = Box("item", list.GetTransform(), 100, 100, 100, 100);
    item.GetSceneObject().AddComponent<PressReceiver>();
    events->PointerDown({150, 150});
    // 20 px is past the threshold. Within this single move the list begins its drag, the item gets
    // its up, and then the list gets its first drag step.
    events->PointerMove({150, 170});
    events->PointerMove({150, 300});
    // The item had its up when the drag began, so the release brings nothing but the list's end of
    // drag.
    events->PointerUp({150, 300});
    EXPECT_THAT(Take(), ElementsAre("item down", "list potential drag", "list begin drag", "item up", "list drag 0",
                                    "list drag 0", "list end drag"));
    EXPECT_FALSE(events->Pointer().dragging);
    // A move below the threshold keeps the click.
    events->PointerDown({150, 150});
    // The distance counts along the diagonal: 5 px each way is about 7.1 px, less than the 9 px
    // that did not start a drag in the test before.
    events->PointerMove({155, 155});
    events->PointerUp({155, 155});
    EXPECT_THAT(Take(), ElementsAre("item down", "list potential drag", "item up", "item click"));
}

TEST_F(EventSystemTest, HoverEntersAndExitsUpToTheCommonAncestor) {
    Image& outer = Box("outer", Root(), 100, 100, 400, 400);
    outer.GetSceneObject().AddComponent<HoverReceiver>();
    // Anchors, pivot and position of zero put inner into the lower left corner of outer: it covers
    // 100 to 200 on the screen, while outer covers 100 to 500.
    RectTransform& inner = Rect("inner", &outer.GetTransform());
    inner.SetAnchorMin({0, 0});
    inner.SetAnchorMax({0, 0});
    inner.SetPivot({0, 0});
    inner.SetSizeDelta({100, 100});
    inner.SetAnchoredPosition({0, 0});
    inner.GetSceneObject().AddComponent<Image>();
    inner.GetSceneObject().AddComponent<HoverReceiver>();
    Image& side = Box("side", Root(), 600, 600, 100, 100);
    side.GetSceneObject().AddComponent<HoverReceiver>();

    events->PointerMove({150, 150});
    EXPECT_THAT(Take(), ElementsAre("inner enter", "outer enter"));
    // Still inside outer, the common ancestor of the old and new targets, so outer hears neither
    // an exit nor an enter.
    events->PointerMove({400, 400});
    EXPECT_THAT(Take(), ElementsAre("inner exit"));
    // No receiver is shared between outer and side. The exits of the old branch come before the
    // enters of the new one.
    events->PointerMove({650, 650});
    EXPECT_THAT(Take(), ElementsAre("outer exit", "side enter"));
    events->PointerMove({1000, 2000});
    EXPECT_THAT(Take(), ElementsAre("side exit"));
    EXPECT_THAT(events->Pointer().hovered, IsEmpty());
    // A press and release elsewhere: hover follows the release.
    events->PointerDown({150, 150});
    // The press alone, with no move before it, already entered inner and outer. Those events are
    // dropped here, and the exits expected below prove they happened.
    Take();
    events->PointerUp({650, 650});
    EXPECT_THAT(Take(), ElementsAre("inner exit", "outer exit", "side enter"));
}

TEST_F(EventSystemTest, ScrollGoesUpToItsReceiverAndCancelToTheSelection) {
    RectTransform& view = Stretch("view", Root());
    view.GetSceneObject().AddComponent<OtherReceiver>();
    Box("row", view.GetTransform(), 100, 100, 100, 100);
    // The row is hit but has no scroll receiver, so the event climbs to the view.
    events->Scroll({150, 150}, {0, -3});
    events->Scroll({900, 900}, {0, 1});  // nothing there but the view's canvas
    EXPECT_THAT(Take(), ElementsAre("view scroll -3"));
    // Nothing is selected yet, so this cancel reaches nobody; the single "view cancel" below comes
    // from the second call.
    events->Cancel();
    events->SetSelectedGameObject(&view.GetSceneObject());
    events->Cancel();
    EXPECT_THAT(Take(), ElementsAre("view cancel"));
}

TEST_F(EventSystemTest, AThrowingReceiverIsReportedAndDispatchGoesOn) {
    Image& button = Box("button", Root(), 100, 100, 100, 100);
    // Added before the PressReceiver on the same object, so the failure happens with another down
    // receiver still waiting for the event.
    button.GetSceneObject().AddComponent<ThrowingReceiver>();
    button.GetSceneObject().AddComponent<PressReceiver>();
    events->PointerDown({150, 150});
    events->PointerUp({150, 150});
    EXPECT_THAT(Take(), ElementsAre("button down", "button up", "button click"));
    // Exactly one report: the down throws, while the up and the click never reach the throwing
    // receiver.
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].type, LogType::Exception);
    EXPECT_NE(console[0].condition.find("receiver failed"), std::string::npos);
}

TEST_F(EventSystemTest, ButtonClicksWhileInteractableThroughItsGroups) {
    RectTransform& panel = Stretch("panel", Root());
    CanvasGroup& group = panel.GetSceneObject().AddComponent<CanvasGroup>();
    // The label is a 1 x 1 box in the corner, out of the way of the clicks at (150, 150). It is
    // there to hear the group of its parent.
    GroupNotice& notice = Box("label", panel.GetTransform(), 0, 0, 1, 1).GetSceneObject().AddComponent<GroupNotice>();
    Image& image = Box("button", panel.GetTransform(), 100, 100, 100, 100);
    Button& button = image.GetSceneObject().AddComponent<Button>();
    int clicks = 0;
    button.OnClick().Add([&] { ++clicks; });
    auto click = [&] {
        events->PointerDown({150, 150});
        events->PointerUp({150, 150});
    };
    click();
    EXPECT_EQ(clicks, 1);
    group.SetInteractable(false);
    EXPECT_EQ(notice.notices, 1);
    EXPECT_FALSE(button.IsInteractable());
    click();
    EXPECT_EQ(clicks, 1);
    group.SetIgnoreParentGroups(true);  // no parent groups to ignore: still not interactable
    // A disabled group no longer counts, so the button is interactable again although the group's
    // own flag is still false. The label has now heard three changes: the flag, the ignore setting
    // and the disabling, even though the second changed nothing for the button.
    group.SetEnabled(false);
    EXPECT_EQ(notice.notices, 3);
    EXPECT_TRUE(button.IsInteractable());
    button.OnClick().Invoke();  // by code
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace Engine::UI::Testing
