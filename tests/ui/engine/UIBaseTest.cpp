/*
 * Takes panels and parts through init, open, close and release and checks what they own on the
 * way: child parts, subscriptions, click handlers, timers, routines, lists and loaded assets. The
 * fixture builds the event, timer and asset managers over fakes; the asset helper decides when a
 * load ends, and the pump moves frames and time. Panel and Part write their hook calls into the
 * fixture's list through gHooks, which gives one common order. The tests call Init with id and
 * object, then Init, before Open.
 */
#include "ui/engine/windows/UIBase.h"

#include "engine/asset/SceneObjectRef.h"
#include "engine/instantiate/AssetManagerExtension.h"
#include "framework/asset/IAssetManager.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/timer/ITimerManager.h"
#include "platform/ui/UILayerFixture.h"
#include "support/FakeAssetHelper.h"
#include "support/FramePump.h"
#include "ui/engine/UIEngineTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Framework::FrameworkManager;
using Framework::SharedObject;
using Framework::Testing::FakeAssetHelper;
using Framework::Testing::FakeCompletion;
using Framework::Testing::FakePackageHelper;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string>* gHooks = nullptr;

void Hook(const std::string& line) {
    if (gHooks) gHooks->push_back(line);
}

// Lines carry the object's name, so one log can hold several panels and parts. Handle and Other do
// nothing: they are two different delegates for the subscription counts. The click handlers count
// their calls.
class Panel : public UIBaseObj {
public:
    void Handle(Framework::Object*, Framework::Event::IEventArgs&) {}
    void Other(Framework::Object*, Framework::Event::IEventArgs&) {}
    void Clicked() { ++clicks; }
    void OtherClick() { ++otherClicks; }
    void Pointer(Engine::SceneObject*, Engine::UI::PointerEventData&) { ++pointer; }
    int clicks = 0;
    int otherClicks = 0;
    int pointer = 0;

protected:
    void OnInit() override { Hook(Name() + ".OnInit"); }
    void OnRegist() override { Hook(Name() + ".OnRegist"); }
    void OnOpen(const std::any&) override { Hook(Name() + ".OnOpen"); }
    void OnClose() override { Hook(Name() + ".OnClose"); }
    void OnRelease() override { Hook(Name() + ".OnRelease"); }
};

class Part : public UIPartObj {
protected:
    void OnInit() override { Hook(Name() + ".OnInit"); }
    void OnRegist() override { Hook(Name() + ".OnRegist"); }
    void OnOpen(const std::any&) override { Hook(Name() + ".OnOpen"); }
    void OnClose() override { Hook(Name() + ".OnClose"); }
    void OnRelease() override { Hook(Name() + ".OnRelease"); }
};

// Differs from Part by type, for asking an object for a component it lacks or for replacing one
// child with another.
class OtherPart : public UIPartObj {};

class CountPart : public UIPartT<int> {
protected:
    void OnOpen() override {}
};

class CountPanel : public UIBaseT<int> {
protected:
    void OnOpen() override {}
};

// Serves as a loaded asset and, being no part, as a type AddChild has to refuse.
class Picture : public Framework::Object {};

// The log belongs to the test and has to outlive the list, which the panel holds through a shared
// pointer.
class RecordingList : public IUIList {
public:
    std::vector<std::string>* log;
    explicit RecordingList(std::vector<std::string>* into) : log(into) {}
    void CleanAll() override { log->push_back("list.CleanAll"); }
    void Release() override { log->push_back("list.Release"); }
};

// A panel that can hand out lists as the list factories will.
class ListPanel : public Panel {
public:
    using UIBase::AddUIList;
};

class UIBaseTest : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
        // A static initialiser, because SetUp runs for each test but the types are registered once
        // per process.
        static const bool registered = [] {
            Framework::RegisterType<Panel, UIBaseObj>("UIBaseTest.Panel");
            Framework::RegisterType<ListPanel, Panel>("UIBaseTest.ListPanel");
            Framework::RegisterType<Part, UIPartObj>("UIBaseTest.Part");
            Framework::RegisterType<OtherPart, UIPartObj>("UIBaseTest.OtherPart");
            Framework::RegisterType<CountPart, UIPart>("UIBaseTest.CountPart");
            Framework::RegisterType<CountPanel, UIBase>("UIBaseTest.CountPanel");
            Framework::RegisterType<Picture, Framework::Object>("UIBaseTest.Picture");
            return true;
        }();
        (void)registered;
        gHooks = &hooks;
        events = FrameworkManager::CreateManager<Framework::Event::IEventManager>();
        timers = FrameworkManager::CreateManager<Framework::ITimerManager>();
        assets = FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        helper = std::make_shared<FakeAssetHelper>();
        packages = std::make_shared<FakePackageHelper>();
        packages->defaultPackage = "main";
        // Lets LoadSceneObject find UI/Item without being given a package. UI/Nowhere has no entry
        // here, and its load is refused with -1.
        packages->packageOfAsset["UI/Item"] = "main";
        assets->Init(helper, packages, Framework::Asset::PlayMode::OfflinePlayMode, "");
        FrameworkManager::InitDone();
        // Handles of destroyed copies are given back in this tick, after the frame. That is why
        // tests step two frames after Release before they count live handles.
        pump.afterFrame = [] { SceneObjectRef::Tick(); };
        // As the entry sets it at start-up: copies are made in the load's completion.
        EngineFramework::AssetManagerExtension::ENABLE_ASYNC_INSTANTIATE = false;

        auto& item = Engine::SceneObject::CreateTemplate("Item");
        item.AddComponent<Engine::UI::RectTransform>();
        // The empty deleter keeps the shared pointer from destroying a template it does not own.
        helper->Add("main", "UI/Item", SharedObject::Make(std::shared_ptr<Engine::SceneObject>(&item, [](auto*) {})));
        helper->Add("main", "Tex/a", SharedObject::Make(std::make_shared<Picture>()));
        helper->Add("main", "Tex/b", SharedObject::Make(std::make_shared<Picture>()));
        itemTemplate = &item;
    }

    // The order counts: the scene goes first, while the managers and gHooks are still there for
    // whatever the dying panels do, then the leftover handles, then the managers. The instantiate
    // flag is static and would otherwise carry over into later tests.
    void TearDown() override {
        EngineFramework::AssetManagerExtension::ENABLE_ASYNC_INSTANTIATE = true;
        Engine::Reset();
        SceneObjectRef::CleanUp();
        FrameworkManager::Shutdown();
        gHooks = nullptr;
        UILayerFixture::TearDown();
    }

    // The object gets its parent and its RectTransform before T is added, so both are in place
    // from the component's first moment. Init and Open are left to the caller.
    template <class T>
    T& Make(const std::string& name, Engine::Transform* parent = nullptr) {
        auto& object = Engine::SceneObject::Create(name);
        if (parent) object.GetTransform().SetParent(parent, false);
        object.AddComponent<Engine::UI::RectTransform>();
        return object.AddComponent<T>();
    }
    Panel& OpenPanel(const std::string& name = "panel") {
        auto& panel = Make<Panel>(name);
        panel.Init(0, panel.GetSceneObject());
        panel.Init();
        panel.Open();
        return panel;
    }
    // Also empties the console, other message types included, so a later call sees new warnings
    // only.
    std::vector<std::string> Warnings() {
        std::vector<std::string> lines;
        for (const auto& message : console) {
            if (message.type == Engine::LogType::Warning) lines.push_back(message.condition);
        }
        console.clear();
        return lines;
    }

    Framework::Event::IEventManager* events = nullptr;
    Framework::ITimerManager* timers = nullptr;
    Framework::Asset::IAssetManager* assets = nullptr;
    std::shared_ptr<FakeAssetHelper> helper;
    std::shared_ptr<FakePackageHelper> packages;
    Framework::Testing::FramePump pump{clock, std::chrono::milliseconds(100)};
    Engine::SceneObject* itemTemplate = nullptr;
    std::vector<std::string> hooks;
};

// Has no end of its own: it counts once per frame until its owner stops it. The counter has to
// outlive the routine.
Engine::Routine Ticks(int* count) {
    for (;;) {
        ++*count;
        co_await Engine::NextFrame();
    }
}

// One whole life with something of every kind owned: nothing outlives the
// release, and the hooks come in their order.
TEST_F(UIBaseTest, AFullLifeFreesEverythingItOwned) {
    // Loads stay pending until the helper's NextFrame, so the calls below return before their
    // callbacks run.
    helper->SetCompletion(FakeCompletion::NextFrame);
    auto& panel = Make<ListPanel>("panel");
    auto& part = Make<Part>("part", &panel.GetTransform());
    auto& buttonObject = Engine::SceneObject::Create("button");
    auto& hotspot = Engine::SceneObject::Create("hotspot");
    std::vector<std::string> listLog;
    panel.AddUIList(std::make_shared<RecordingList>(&listLog));

    panel.Init(7, panel.GetSceneObject());
    panel.Init();
    EXPECT_FALSE(panel.GetSceneObject().ActiveSelf());
    panel.Open();
    EXPECT_TRUE(panel.GetSceneObject().ActiveSelf());
    EXPECT_EQ(panel.Id(), 7);
    EXPECT_EQ(panel.Transform(), panel.GetSceneObject().GetComponent<Engine::UI::RectTransform>());

    std::vector<Engine::SceneObject*> loaded;
    int pictures = 0;
    int fired = 0;
    int ticks = 0;
    panel.LoadAsset<Picture>("main", "Tex/a", [&](std::shared_ptr<Picture> p) { pictures += p ? 1 : 0; });
    panel.LoadSceneObject("UI/Item", &panel.GetTransform(), [&](Engine::SceneObject* o) { loaded.push_back(o); });
    panel.InstantiateTemplate(itemTemplate, &panel.GetTransform());
    panel.CreateTimer(3, 100, 0, [&] { ++fired; });
    panel.StartCo(Ticks(&ticks));
    panel.Subscribe(42, Framework::MakeDelegate<&Panel::Handle>(&panel));
    // Neither object has a click component yet; the registrations add the Button and the
    // PointerEventListener that are fetched further down.
    panel.RegisterButtonClickEvent(&buttonObject, Framework::MakeDelegate<&Panel::Clicked>(&panel));
    panel.RegisterClickEvent(&hotspot, Framework::MakeDelegate<&Panel::Pointer>(&panel));
    const int child = panel.AddChild<Part>(&part.GetSceneObject());
    EXPECT_TRUE(part.IsOpened());
    EXPECT_EQ(part.LogicParent(), static_cast<Framework::UI::IUIBase*>(&panel));
    EXPECT_EQ(events->Count(42), 1);

    helper->NextFrame();
    // Three steps of 100 ms give the timer time to fire and the routine more than one turn.
    pump.Step(3);
    EXPECT_EQ(pictures, 1);
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_NE(loaded[0], nullptr);
    // The copy is handed over switched off, already under the parent asked for.
    EXPECT_FALSE(loaded[0]->ActiveSelf());
    EXPECT_EQ(loaded[0]->GetTransform().Parent(), &panel.GetTransform());
    EXPECT_GT(fired, 0);
    EXPECT_GT(ticks, 1);

    panel.Close();
    EXPECT_FALSE(part.IsOpened());
    // Close takes the handler off the event manager but keeps the record, which puts it back at
    // the next Open.
    EXPECT_EQ(events->Count(42), 0);
    // Neither count may move in three more frames, so Close has to stop routines and timers, not
    // just hide the panel.
    const int ticksAtClose = ticks;
    const int firedAtClose = fired;
    pump.Step(3);
    EXPECT_EQ(timers->Count(), 0);
    EXPECT_EQ(ticks, ticksAtClose);
    EXPECT_EQ(fired, firedAtClose);

    panel.Open();
    EXPECT_EQ(events->Count(42), 1);
    EXPECT_FALSE(part.IsOpened());  // children wait for OpenChild
    panel.OpenChild(child);
    EXPECT_TRUE(part.IsOpened());
    panel.Close();

    auto& button = *buttonObject.GetComponent<Engine::UI::Button>();
    auto& listener = *hotspot.GetComponent<PointerEventListener>();
    const Engine::WeakRef<Engine::SceneObject> copy = loaded[0];
    panel.Release();
    // Release lets go of the scene object but destroys neither it nor the component, so both can
    // still be asked.
    EXPECT_EQ(panel.SceneObject(), nullptr);
    EXPECT_EQ(part.SceneObject(), nullptr);
    EXPECT_EQ(panel.GetChild(child), nullptr);
    EXPECT_EQ(button.OnClick().Count(), 0u);
    EXPECT_EQ(listener.OnClick().Count(), 0u);
    pump.Step(2);  // copies go at the end of the frame, their handles at the next tick
    EXPECT_FALSE(copy);
    // Before the release there were three: the part, the loaded copy and the template copy.
    EXPECT_EQ(panel.GetTransform().ChildCount(), 1);  // only the part's own object
    EXPECT_EQ(helper->LiveHandles(), 0);
    EXPECT_EQ(timers->Count(), 0);
    EXPECT_EQ(events->EventHandlerCount(), 0);
    EXPECT_THAT(listLog, ElementsAre("list.CleanAll", "list.CleanAll", "list.Release"));
    // The panel opens before its part, and closes and releases after it.
    EXPECT_THAT(hooks, ElementsAre("panel.OnInit", "panel.OnRegist", "panel.OnOpen", "part.OnInit", "part.OnRegist",
                                   "part.OnOpen", "part.OnClose", "panel.OnClose", "panel.OnOpen", "part.OnOpen",
                                   "part.OnClose", "panel.OnClose", "part.OnRelease", "panel.OnRelease"));
}

TEST_F(UIBaseTest, ChildrenFollowTheirOwnerOnlyWhereAsked) {
    auto& panel = Make<Panel>("panel");
    panel.Init(0, panel.GetSceneObject());
    panel.Init();
    auto& closedPart = Make<Part>("early", &panel.GetTransform());
    // A closed owner takes the child and gives it id 1 but does not open it. OpenChild has no
    // effect until the owner is open, and the owner's Open leaves the child closed.
    const int early = panel.AddChild<Part>(&closedPart.GetSceneObject());
    EXPECT_FALSE(closedPart.IsOpened());
    panel.OpenChild(early);
    EXPECT_FALSE(closedPart.IsOpened());
    panel.Open();
    EXPECT_FALSE(closedPart.IsOpened());
    panel.OpenChild(early);
    EXPECT_TRUE(closedPart.IsOpened());
    panel.CloseChild(early);
    EXPECT_FALSE(closedPart.IsOpened());

    // Ids of children, routines and loads share one counter.
    int ticks = 0;
    EXPECT_EQ(panel.StartCo(Ticks(&ticks)), 2);
    // The early child took 1 and the routine 2. A null callback is accepted and the load still
    // uses up an id.
    EXPECT_EQ(panel.LoadAsset<Picture>("main", "Tex/a", nullptr), 3);
    auto& byType = Make<Part>("byType", &panel.GetTransform());
    EXPECT_EQ(panel.AddChild(Framework::TypeOf<Part>(), &byType.GetSceneObject()), 4);
    EXPECT_TRUE(byType.IsOpened());

    // Refusals leave the counter alone.
    EXPECT_EQ(panel.AddChild(Framework::TypeOf<Picture>(), &byType.GetSceneObject()), -1);
    // The object carries a Part but no OtherPart; both ways of asking must refuse with -1.
    EXPECT_EQ(panel.AddChild<OtherPart>(&byType.GetSceneObject()), -1);
    EXPECT_EQ(panel.AddChild(Framework::TypeOf<OtherPart>(), &byType.GetSceneObject()), -1);
    EXPECT_EQ(panel.GetChild(0), nullptr);
    EXPECT_EQ(panel.GetChild(99), nullptr);

    std::vector<int> ids;
    for (auto [id, part] : panel.GetChildrenEnumerable()) {
        ids.push_back(id);
        EXPECT_NE(part, nullptr);
    }
    // Ids 2 and 3 went to the routine and the load, so they do not show up among the children.
    EXPECT_THAT(ids, ElementsAre(1, 4));

    panel.RemoveChild(early);
    EXPECT_EQ(panel.GetChild(early), nullptr);
    EXPECT_EQ(closedPart.SceneObject(), nullptr);
    panel.Release();
}

TEST_F(UIBaseTest, TryAddChildReusesOrReplaces) {
    Panel& panel = OpenPanel();
    auto& holder = Make<Part>("holder", &panel.GetTransform());
    // A second component on the same object, so that the child can later change type without
    // changing object.
    holder.GetSceneObject().AddComponent<OtherPart>();

    // TryAddChild returns true when it adds a child and false when the object is already a child
    // of the asked type. Afterwards childId holds the id of the child in use.
    int childId = -1;
    EXPECT_TRUE(panel.TryAddChild<Part>(childId, &holder.GetSceneObject()));  // nothing there: added
    EXPECT_EQ(childId, 1);
    hooks.clear();
    EXPECT_FALSE(panel.TryAddChild<Part>(childId, &holder.GetSceneObject()));  // a Part: re-opened
    EXPECT_EQ(childId, 1);
    EXPECT_THAT(hooks, ElementsAre("holder.OnClose", "holder.OnOpen"));

    EXPECT_TRUE(panel.TryAddChild<OtherPart>(childId, &holder.GetSceneObject()));  // another type: replaced
    EXPECT_EQ(childId, 2);
    EXPECT_EQ(holder.SceneObject(), nullptr);  // the Part was released
    EXPECT_TRUE(holder.GetSceneObject().GetComponent<OtherPart>()->IsOpened());

    panel.Close();
    hooks.clear();
    EXPECT_FALSE(panel.TryAddChild<OtherPart>(childId, &holder.GetSceneObject()));
    EXPECT_FALSE(holder.GetSceneObject().GetComponent<OtherPart>()->IsOpened());  // closed owner opens nothing
    panel.Release();
}

TEST_F(UIBaseTest, SubscriptionsAreRecordedOnceAndComeBackOnOpen) {
    Panel& panel = OpenPanel();
    const auto handler = Framework::MakeDelegate<&Panel::Handle>(&panel);
    const auto other = Framework::MakeDelegate<&Panel::Other>(&panel);
    panel.Subscribe(5, handler);
    // The same event and handler again is ignored, so the manager holds one.
    panel.Subscribe(5, handler);
    EXPECT_EQ(events->Count(5), 1);
    panel.Unsubscribe(5, other);  // never recorded
    panel.Unsubscribe(6, handler);
    EXPECT_EQ(events->Count(5), 1);

    panel.Close();
    panel.Subscribe(5, other);  // recorded only, while closed
    EXPECT_EQ(events->Count(5), 0);
    panel.Open();
    // Both records go in at Open: the handler kept from before the close and the one added
    // meanwhile.
    EXPECT_EQ(events->Count(5), 2);
    panel.Unsubscribe(5, handler);
    EXPECT_EQ(events->Count(5), 1);
    panel.Close();
    panel.Open();
    EXPECT_EQ(events->Count(5), 1);
    panel.Release();
    EXPECT_EQ(events->Count(5), 0);
}

TEST_F(UIBaseTest, EachRegistrationReplacesTheSlot) {
    Panel& panel = OpenPanel();
    auto& target = Engine::SceneObject::Create("target");
    // Counts a handler put straight on the listener. Registering through the panel replaces
    // whatever is there, so this one stays at 0.
    int foreign = 0;
    auto foreignToken = PointerEventListener::Get(target).OnClick().Add(
        [&](Engine::SceneObject*, Engine::UI::PointerEventData&) { ++foreign; });
    (void)foreignToken;
    panel.RegisterClickEvent(&target, Framework::MakeDelegate<&Panel::Pointer>(&panel));
    Engine::UI::PointerEventData data;
    PointerEventListener::Get(target).OnPointerClick(data);
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(panel.pointer, 1);
    panel.UnRegisterClickEvent(&target, Framework::MakeDelegate<&Panel::Pointer>(&panel));
    PointerEventListener::Get(target).OnPointerClick(data);
    EXPECT_EQ(panel.pointer, 1);

    auto& buttonObject = Engine::SceneObject::Create("button");
    panel.RegisterButtonClickEvent(&buttonObject, Framework::MakeDelegate<&Panel::Clicked>(&panel));
    auto* button = buttonObject.GetComponent<Engine::UI::Button>();
    ASSERT_NE(button, nullptr);
    // The overload for a Button works on the component the first call added; OtherClick takes the
    // place of Clicked, and no second Button appears.
    panel.RegisterButtonClickEvent(button, Framework::MakeDelegate<&Panel::OtherClick>(&panel));
    button->OnClick().Invoke();
    EXPECT_EQ(panel.clicks, 0);
    EXPECT_EQ(panel.otherClicks, 1);
    EXPECT_EQ(buttonObject.GetComponents<Engine::UI::Button>().size(), 1u);
    panel.RegisterButtonClickEvent(static_cast<Engine::SceneObject*>(nullptr), nullptr);
    panel.Release();
}

TEST_F(UIBaseTest, RoutinesAndTimersNeedAnOpenObject) {
    auto& panel = Make<Panel>("panel");
    panel.Init(0, panel.GetSceneObject());
    panel.Init();
    int ticks = 0;
    int fired = 0;
    EXPECT_EQ(panel.StartCo(Ticks(&ticks)), -1);
    EXPECT_EQ(panel.CreateTimer(100, [&] { ++fired; }), -1);
    EXPECT_THAT(Warnings(), ElementsAre("UI is not opened, cannot start routine.",
                                        "UI is not opened, cannot create timer."));
    panel.StopCo(-1);
    panel.RemoveTimer(-1);
    pump.Step(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(fired, 0);

    panel.Open();
    int coId = panel.StartCo(Ticks(&ticks));
    // The refused StartCo used up no id, so the first is 1.
    EXPECT_EQ(coId, 1);
    // Takes the id by reference: the routine it names is stopped and the new one's id, 2, is
    // written back. Two frames then count 2; with the first routine still running they would count
    // 4.
    panel.StartCo(coId, Ticks(&ticks));  // the first one stops
    EXPECT_EQ(coId, 2);
    ticks = 0;
    pump.Step(2);
    EXPECT_EQ(ticks, 2);
    panel.StopCo(coId);
    pump.Step(2);
    EXPECT_EQ(ticks, 2);

    int timerId = panel.CreateTimer(250, [&] { ++fired; });
    EXPECT_NE(timerId, -1);
    const int replaced = timerId;
    // Replaces the timer the same way. 400 ms take in 250 once, so the result is 10; a surviving
    // first timer would make it 11.
    panel.CreateTimer(timerId, 250, [&] { fired += 10; });
    EXPECT_FALSE(timers->Has(replaced) && timerId == replaced);
    pump.Run(std::chrono::milliseconds(400));
    EXPECT_EQ(fired, 10);
    panel.Release();
}

TEST_F(UIBaseTest, LoadsReportFailuresAndEmptyLists) {
    Panel& panel = OpenPanel();
    std::vector<std::string> seen;
    panel.LoadAsset<Picture>("main", "Tex/missing", [&](std::shared_ptr<Picture> p) {
        seen.push_back(p ? "picture" : "none");
    });
    EXPECT_EQ(helper->LiveHandles(), 0);  // a failed load gives its handle back at once

    bool calledBack = false;
    // No package is known for this name: the callback gets null before the call returns, and no id
    // is given.
    EXPECT_EQ(panel.LoadSceneObject("UI/Nowhere", &panel.GetTransform(), [&](Engine::SceneObject* o) {
        calledBack = true;
        EXPECT_EQ(o, nullptr);
    }),
              -1);
    EXPECT_TRUE(calledBack);

    // Starts with one null entry, so an empty result proves that the callback ran for an empty
    // list.
    std::vector<std::shared_ptr<Picture>> pictures{nullptr};
    panel.LoadAssets<Picture>("main", {}, [&](std::vector<std::shared_ptr<Picture>> all) { pictures = all; });
    EXPECT_THAT(pictures, IsEmpty());
    std::vector<Engine::SceneObject*> objects{nullptr};
    panel.LoadSceneObjects("main", {}, nullptr, [&](std::vector<Engine::SceneObject*> all) { objects = all; });
    EXPECT_THAT(objects, IsEmpty());

    helper->SetCompletion(FakeCompletion::OnDemand);
    // One callback brings the whole list in the order asked for, with null at index 1 for the
    // missing asset; a failure does not drop the others.
    panel.LoadAssets<Picture>("main", {"Tex/b", "Tex/none", "Tex/a"},
                              [&](std::vector<std::shared_ptr<Picture>> all) { pictures = all; });
    panel.LoadSceneObjects("main", {"UI/Item", "UI/Item"}, &panel.GetTransform(),
                           [&](std::vector<Engine::SceneObject*> all) { objects = all; });
    EXPECT_THAT(pictures, IsEmpty());
    helper->Complete();
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NE(pictures[0], nullptr);
    EXPECT_EQ(pictures[1], nullptr);
    EXPECT_NE(pictures[2], nullptr);
    ASSERT_EQ(objects.size(), 2u);
    // The same name twice gives two separate copies.
    EXPECT_NE(objects[0], objects[1]);
    EXPECT_THAT(seen, ElementsAre("none"));
    panel.Release();
    pump.Step(2);
    EXPECT_EQ(helper->LiveHandles(), 0);
}

// A load that ends after its owner was released, or destroyed, calls
// nothing and leaves no handle behind.
TEST_F(UIBaseTest, LateCompletionsReachNothing) {
    helper->SetCompletion(FakeCompletion::OnDemand);
    Panel& released = OpenPanel("released");
    Panel& destroyed = OpenPanel("destroyed");
    int calls = 0;
    // Two loads for each of two panels make the 4 live handles.
    for (Panel* panel : {&released, &destroyed}) {
        panel->LoadAsset<Picture>("main", "Tex/a", [&](std::shared_ptr<Picture>) { ++calls; });
        panel->LoadSceneObject("main", "UI/Item", &panel->GetTransform(), [&](Engine::SceneObject*) { ++calls; });
    }
    EXPECT_EQ(helper->LiveHandles(), 4);
    released.Close();
    released.Release();
    // This one goes without Close or Release; the step afterwards lets the destruction happen
    // before the loads complete.
    Engine::Destroy(&destroyed.GetSceneObject());
    pump.Step();
    helper->Complete();
    pump.Step(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(helper->LiveHandles(), 0);
    EXPECT_EQ(Engine::SceneObject::Find("Item(Clone)"), nullptr);
}

TEST_F(UIBaseTest, TypedDataIsResetByObjectsAndKeptByParts) {
    auto& panel = Make<CountPanel>("counted");
    panel.Init(0, panel.GetSceneObject());
    panel.Init();
    panel.Open(5);
    EXPECT_EQ(panel.Data(), 5);
    // Open on an open panel is ignored, data included, so 5 stays.
    panel.Open(6);  // already open
    EXPECT_EQ(panel.Data(), 5);
    auto& part = Make<CountPart>("part", &panel.GetTransform());
    const int id = panel.AddChild<CountPart, int>(&part.GetSceneObject(), 9);
    EXPECT_EQ(part.Data(), 9);
    // Unlike Open above, OpenChild on an open part hands it the new data.
    panel.OpenChild<int>(id, 11);
    EXPECT_EQ(part.Data(), 11);
    panel.Close();
    // Close sets the panel's value back to 0, the default int, while the part keeps its 11.
    EXPECT_EQ(panel.Data(), 0);
    EXPECT_EQ(part.Data(), 11);
    panel.Release();
}

}  // namespace
}  // namespace EngineFramework
