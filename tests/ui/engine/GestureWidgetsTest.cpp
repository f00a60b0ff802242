/*
 * Drives the gesture widgets by feeding pointer positions to an EventSystem over an overlay
 * canvas, then checks the callbacks, sounds and transforms that result. Callbacks append words to
 * the shared vector seen and the recording audio manager appends to plays, so a test can check
 * order as well as number. The default element spans 100 to 200 on both axes: (150, 150) hits it
 * and (900, 900) misses it. The pointer keeps its place between calls, which decides whether a
 * press also raises an enter. The tab tests reuse the same fixture and add a group of three tabs.
 */
#include "ui/engine/input/PointerEventListener.h"

#include "framework/audio/IAudioManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/module/FrameworkModule.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/layout/CanvasGroup.h"
#include "platform/ui/events/EventSystem.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/UILayerFixture.h"
#include "support/ui/RecordingAudioManager.h"
#include "ui/engine/input/ButtonClickEffect.h"
#include "ui/engine/input/LongPressListener.h"
#include "ui/engine/input/UIDrag.h"
#include "ui/engine/UIEngineTypes.h"
#include "ui/engine/input/UITab.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Engine::Vector2;

using Framework::Testing::RecordingAudioManager;

class GestureWidgetsTest : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
        Framework::Testing::RegisterRecordingAudioManager();
        // The recording manager writes through this static pointer into the fixture's own vector,
        // so it is set before the manager is created.
        RecordingAudioManager::plays = &plays;
        Framework::FrameworkManager::CreateManager<Framework::Audio::IAudioManager>();
        events = &Engine::SceneObject::Create("events").AddComponent<Engine::UI::EventSystem>();
        canvas = &OverlayCanvas("canvas");
    }
    // The managers shut down while the static pointer still leads to a living vector. It is
    // cleared afterwards because plays goes away with the fixture.
    void TearDown() override {
        Framework::FrameworkManager::Shutdown();
        RecordingAudioManager::plays = nullptr;
        UILayerFixture::TearDown();
    }

    // An element at (100, 100, 100, 100) under `parent` (the canvas when none).
    Engine::SceneObject& Element(const std::string& name, Engine::Transform* parent = nullptr) {
        return Box(name, parent ? *parent : canvas->GetTransform(), 100, 100, 100, 100).GetSceneObject();
    }
    void Click(Vector2 at = {150, 150}) {
        events->PointerDown(at);
        events->PointerUp(at);
    }
    // Counts each callback of a listener as "<slot>".
    void Record(PointerEventListener& listener) {
        listener.OnClick().Add([this](Engine::SceneObject*, auto&) { seen.push_back("click"); });
        listener.OnDown().Add([this](Engine::SceneObject*, auto&) { seen.push_back("down"); });
        listener.OnUp().Add([this](Engine::SceneObject*, auto&) { seen.push_back("up"); });
        listener.OnEnter().Add([this](Engine::SceneObject*, auto&) { seen.push_back("enter"); });
        listener.OnExit().Add([this](Engine::SceneObject*, auto&) { seen.push_back("exit"); });
    }
    // Sets an authored field by name through the type's field table, as loading a scene would. The
    // resolver answers null for every reference, so this suits plain values only. A failed ASSERT
    // leaves this helper but not the test that called it.
    template <class C, class V>
    static void Author(C& component, const char* field, const V& value) {
        const Framework::FieldInfo* info = Engine::FindAuthoredField(*component.GetType(), field);
        ASSERT_NE(info, nullptr) << field;
        info->Set(component, nlohmann::json(value), [](const nlohmann::json&) { return nullptr; });
    }

    std::vector<std::string> plays;
    std::vector<std::string> seen;
    Engine::UI::EventSystem* events = nullptr;
    Engine::UI::Canvas* canvas = nullptr;
};

TEST_F(GestureWidgetsTest, GetAddsOneListenerAndRaisesItsCallbacksFromThePointer) {
    Engine::SceneObject& element = Element("element");
    PointerEventListener& listener = PointerEventListener::Get(element);
    EXPECT_EQ(&PointerEventListener::Get(element), &listener);
    EXPECT_EQ(element.GetComponents<PointerEventListener>().size(), 1u);
    Engine::SceneObject* sender = nullptr;
    listener.OnClick().Add([&](Engine::SceneObject* from, auto&) { sender = from; });
    Record(listener);
    Click();
    events->PointerMove({900, 900});
    // The press brings the pointer onto the element, so enter comes before down. The click follows
    // the release, and exit comes with the move away.
    EXPECT_THAT(seen, ElementsAre("enter", "down", "up", "click", "exit"));
    EXPECT_EQ(sender, &element);
    listener.ClearClick();
    seen.clear();
    Click();
    // The pointer came back from (900, 900), hence the new enter, and it stays on the element,
    // hence no exit.
    EXPECT_THAT(seen, ElementsAre("enter", "down", "up"));
    listener.ClearAllEvents();
    seen.clear();
    // Leaving and coming back would raise exit, enter, down, up and click, so this pair of clicks
    // shows all five slots to be empty.
    Click({900, 900});
    Click();
    EXPECT_THAT(seen, IsEmpty());
}

// Groups above the element, walked from the element up, read at the
// engine's change notice only.
TEST_F(GestureWidgetsTest, InteractabilityFollowsTheCanvasGroupWalk) {
    Engine::UI::RectTransform& outer = Stretch("outer", canvas->GetTransform());
    Engine::UI::RectTransform& middle = Stretch("middle", outer.GetTransform());
    Engine::SceneObject& element = Element("element", &middle.GetTransform());
    PointerEventListener& listener = PointerEventListener::Get(element);
    Record(listener);
    Engine::UI::CanvasGroup& blocking = outer.GetSceneObject().AddComponent<Engine::UI::CanvasGroup>();
    blocking.SetEnabled(false);
    blocking.SetInteractable(false);
    EXPECT_TRUE(listener.IsInteractable());  // disabled: blocks nothing
    blocking.SetEnabled(true);
    EXPECT_FALSE(listener.IsInteractable());
    Click();
    EXPECT_THAT(seen, IsEmpty());
    Engine::UI::CanvasGroup& between = middle.GetSceneObject().AddComponent<Engine::UI::CanvasGroup>();
    // The walk starts at the element and ends at this group, before it reaches the forbidding one
    // on outer.
    between.SetIgnoreParentGroups(true);
    EXPECT_TRUE(listener.IsInteractable());
    Click();
    // There is no enter because the blocked click already put the pointer over the element, and it
    // has not moved since.
    EXPECT_THAT(seen, ElementsAre("down", "up", "click"));

    // A listener added below a forbidding group keeps its start value until
    // the next notice.
    Engine::SceneObject& late = Element("late", &outer.GetTransform());
    PointerEventListener& lateListener = PointerEventListener::Get(late);
    EXPECT_TRUE(lateListener.IsInteractable());
    // The alpha itself has no bearing on interactability; changing it causes the notice at which
    // the listener reads its groups again.
    blocking.SetAlpha(0.5f);
    EXPECT_FALSE(lateListener.IsInteractable());
}

TEST_F(GestureWidgetsTest, LongPressOnTheGameClock) {
    Engine::SceneObject& element = Element("element");
    LongPressListener& press = element.AddComponent<LongPressListener>();
    press.LongPress().Add([this] { seen.push_back("long press"); });
    press.LongPressEnd().Add([this] { seen.push_back("end"); });
    struct Step {
        const char* action;  // "down", "up", "leave" or a number of frames of 0.1 s
    };
    struct Case {
        const char* name;
        std::vector<const char*> steps;
        std::vector<std::string> seen;
    };
    // A hold of 3 frames is too short and one of 6 is long enough. Down, 3, down, 3 also adds up
    // to 6 frames, but the second press starts the time again, so nothing fires. Leaving after 2
    // frames ends the press, and the 6 frames after it add neither a long press nor a second end.
    const std::vector<Case> cases = {
        {"released after 0.3 s", {"down", "3", "up"}, {"end"}},
        {"held 0.6 s", {"down", "6", "up"}, {"long press", "end"}},
        {"pressed again while timing", {"down", "3", "down", "3", "up"}, {"end"}},
        {"second press restarts the hold", {"down", "3", "down", "6", "up"}, {"long press", "end"}},
        {"leaving counts as a release", {"down", "2", "leave", "6"}, {"end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        for (const char* step : c.steps) {
            const std::string action = step;
            if (action == "down") events->PointerDown({150, 150});
            else if (action == "up") events->PointerUp({150, 150});
            else if (action == "leave") events->PointerMove({900, 900});
            else Frames(std::stoi(action));
        }
        EXPECT_EQ(seen, c.seen);
        // Releases and parks the pointer off the element so that the next case starts with nothing
        // held, which the leaving case needs as it has no release of its own. Whatever this raises
        // is dropped by the clear at the top of the loop.
        events->PointerUp({900, 900});
        events->PointerMove({900, 900});
    }
}

TEST_F(GestureWidgetsTest, ClickSoundPackages) {
    struct Case {
        const char* authored;
        const char* played;
    };
    // A name is replaced when the whole of it matches in any mix of case, or when it is blank.
    // "Oakby2" only begins with such a name and is kept.
    const Case cases[] = {{"Oakby", "HarborKeeper"}, {"OSTREL", "HarborKeeper"}, {"oakBY", "HarborKeeper"},
                          {"   ", "HarborKeeper"},  {"", "HarborKeeper"},       {"Sounds2", "Sounds2"},
                          {"Oakby2", "Oakby2"}};
    for (const Case& c : cases) EXPECT_EQ(ButtonClickEffect::SoundPackage(c.authored), c.played) << c.authored;
}

// The effect scales its authored target while pressed and plays on press,
// on a button that is not interactable too.
TEST_F(GestureWidgetsTest, ClickEffectScalesAndSounds) {
    Engine::SceneObject& element = Element("element");
    element.SetActive(false);  // authored before it wakes, as a template is
    element.AddComponent<Engine::UI::Button>().SetInteractable(false);
    Engine::Transform& target = Rect("target", &element.GetTransform()).GetTransform();
    target.SetLocalScale({2, 2, 1});
    ButtonClickEffect& effect = element.AddComponent<ButtonClickEffect>();
    // The reference is set by hand because Author resolves references to null. The id 1 is not
    // looked up: the resolver returns target whatever it is given.
    const Framework::FieldInfo* targetField = Engine::FindAuthoredField(*effect.GetType(), "mScaleTarget");
    ASSERT_NE(targetField, nullptr);
    targetField->Set(effect, nlohmann::json::parse(R"({"ref": 1})"),
                     [&](const nlohmann::json&) -> Framework::Object* { return &target; });
    Author(effect, "mEnableScale", true);
    Author(effect, "mEnableSound", true);
    Author(effect, "mPackageName", "ostrel");
    element.SetActive(true);

    events->PointerDown({150, 150});
    const Engine::Vector3 pressed = target.LocalScale();
    // Each axis is multiplied by 0.9, so (2, 2, 1) becomes (1.8, 1.8, 0.9), while the element that
    // holds the effect keeps its scale.
    EXPECT_FLOAT_EQ(pressed.x, 1.8f);
    EXPECT_FLOAT_EQ(pressed.y, 1.8f);
    EXPECT_FLOAT_EQ(pressed.z, 0.9f);
    EXPECT_EQ(element.GetTransform().LocalScale(), Engine::Vector3::One());
    EXPECT_THAT(plays, ElementsAre("HarborKeeper/S_ButtonClick/Sound"));
    events->PointerUp({150, 150});
    // Release brings back the authored scale rather than a plain 1, and adds no second sound.
    EXPECT_EQ(target.LocalScale(), (Engine::Vector3{2, 2, 1}));
    EXPECT_EQ(plays.size(), 1u);
}

// An item of a scroll view catches the pointer itself and hands its drags
// on; the content moves, and the click is kept only when asked.
TEST_F(GestureWidgetsTest, DraggingAnItemScrollsItsViewAndDecidesTheClick) {
    for (const bool clickWhenDrag : {false, true}) {
        SCOPED_TRACE(clickWhenDrag);
        Engine::UI::RectTransform& viewport = Stretch("viewport", canvas->GetTransform());
        auto& view = viewport.GetSceneObject().AddComponent<Engine::UI::ScrollView>();
        Engine::UI::RectTransform& content = Stretch("content", viewport.GetTransform());
        view.SetContent(&content);
        // Only vertical scrolling is left, so the pointer's 20 units to the right must not show in
        // the content.
        view.SetHorizontal(false);
        Engine::SceneObject& item = Element("item", &content.GetTransform());
        PointerEventListener& listener = PointerEventListener::Get(item);
        int clicks = 0;
        listener.OnClick().Add([&](Engine::SceneObject*, auto&) { ++clicks; });
        item.AddComponent<UIDrag>().EnableClickWhenDrag = clickWhenDrag;
        Frames();  // starts the hand-over
        events->PointerDown({150, 150});
        events->PointerMove({160, 180});
        events->PointerMove({170, 250});
        // The item has moved up with the content, from 100..200 to 200..300, so this release is
        // still over it. That leaves EnableClickWhenDrag to decide whether it counts as a click.
        events->PointerUp({170, 250});
        EXPECT_FLOAT_EQ(content.AnchoredPosition().x, 0);
        // The whole way from the press at 150 to 250 counts, the first move to 180 included.
        EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 100);
        EXPECT_EQ(clicks, clickWhenDrag ? 1 : 0);
        // Each pass builds its own view. The old one is destroyed and a frame is run, so that it
        // does not catch the next pass's pointer.
        Engine::Destroy(&viewport.GetSceneObject());
        Frames();
    }
}

TEST_F(GestureWidgetsTest, DragWithoutAScrollViewRetriesAtTheNextDragBegin) {
    Engine::UI::RectTransform& holder = Stretch("holder", canvas->GetTransform());
    Engine::UI::RectTransform& content = Stretch("content", holder.GetTransform());
    Engine::SceneObject& item = Element("item", &content.GetTransform());
    item.AddComponent<UIDrag>();
    // The hand-over starts in this frame and finds no scroll view above the item.
    Frames();
    auto drag = [&] {
        events->PointerDown({150, 150});
        events->PointerMove({150, 200});
        events->PointerUp({150, 200});
    };
    drag();
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 0);
    // No frame runs between adding the view and the second drag, so the view has to be found when
    // that drag begins. The content then follows the pointer from 150 to 200, which is 50.
    holder.GetSceneObject().AddComponent<Engine::UI::ScrollView>().SetContent(&content);
    drag();
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 50);
}

class UITabTest : public GestureWidgetsTest {
protected:
    void SetUp() override {
        GestureWidgetsTest::SetUp();
        groupObject = &Stretch("tabs", canvas->GetTransform()).GetSceneObject();
        group = &groupObject->AddComponent<UITabGroup>();
        for (int i = 0; i < 3; ++i) {
            const std::string name = "tab" + std::to_string(i);
            Engine::SceneObject& tabObject = Stretch(name, groupObject->GetTransform()).GetSceneObject();
            tabObject.SetActive(false);  // wakes once its looks are set
            UITab& tab = tabObject.AddComponent<UITab>();
            tab.selectedVisual = &Rect(name + " on", &tabObject.GetTransform()).GetSceneObject();
            // The buttons are 100 wide and start at x = 100, 300 and 500, so a click at x = 350
            // falls on tab 1's button alone.
            Engine::UI::Image& image = Box(name + " off", tabObject.GetTransform(), 100.0f + 200 * i, 100, 100, 100);
            tab.unselectedVisual = &image.GetSceneObject().AddComponent<Engine::UI::Button>();
            tabObject.SetActive(true);
            // The index is captured by value because the callback outlives the loop.
            tab.AddListener([this, i] { seen.push_back("clicked " + std::to_string(i)); });
            group->tabs.emplace_back(&tab);
        }
    }
    UITab& Tab(int i) { return *group->tabs[static_cast<std::size_t>(i)].Get(); }
    // "+" for a tab showing selected, "-" unselected.
    std::string Looks() {
        std::string looks;
        for (int i = 0; i < 3; ++i) {
            const bool on = Tab(i).selectedVisual->ActiveSelf();
            // A tab shows exactly one of its two looks; one that shows both or neither fails here,
            // whichever test asked.
            EXPECT_NE(on, Tab(i).Btn()->GetSceneObject().ActiveSelf());
            looks += on ? '+' : '-';
        }
        return looks;
    }

    Engine::SceneObject* groupObject = nullptr;
    UITabGroup* group = nullptr;
};

TEST_F(UITabTest, OneSelectedTabAndTheInitRules) {
    // Gives the three tabs a known look, since nothing has been selected yet.
    for (UITab* tab : {&Tab(0), &Tab(1), &Tab(2)}) tab->RefreshSelected(false);
    // Valid indices are 0 to 2. Both of these fall outside and leave the group without a
    // selection.
    group->Init(-1);
    group->Init(3);
    EXPECT_EQ(Looks(), "---");
    EXPECT_EQ(group->SelectedTab(), nullptr);

    // Selecting by index runs the tab's click callbacks, just as the pointer does below.
    group->Init(0);
    EXPECT_EQ(Looks(), "+--");
    EXPECT_THAT(seen, ElementsAre("clicked 0"));
    seen.clear();

    // Selecting tab 1 also turns tab 0 back to its unselected look.
    Click({350, 150});  // tab 1's button
    EXPECT_EQ(Looks(), "-+-");
    EXPECT_EQ(group->SelectedTab(), &Tab(1));
    EXPECT_EQ(Tab(1).TabGroup(), group);
    EXPECT_THAT(seen, ElementsAre("clicked 1"));
    seen.clear();
    Click({350, 150});  // its button is hidden now
    EXPECT_THAT(seen, IsEmpty());

    group->Init(&Tab(1));
    group->Init(1);  // the selected tab shows selected again, without a click
    EXPECT_EQ(Looks(), "-+-");
    EXPECT_THAT(seen, IsEmpty());
    // A tab other than the selected one does get its click callback from Init.
    group->Init(2);
    EXPECT_EQ(Looks(), "--+");
    EXPECT_THAT(seen, ElementsAre("clicked 2"));
}

}  // namespace
}  // namespace EngineFramework
