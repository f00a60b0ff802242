/*
 * Checks that the components create their managers in OnInit, that the timer and event managers
 * shut down in a fixed order, and that settings can be authored in scene JSON. The shutdown order
 * cannot be read directly, so two witnesses record it in a shared list: an event left in the queue
 * and an object held by a timer's callback. The authored settings are read straight from the
 * loaded components, without the test calling OnInit.
 */
#include "engine/components/EventComponent.h"
#include "engine/components/FlowComponent.h"
#include "engine/components/FsmComponent.h"
#include "engine/components/ObjectPoolComponent.h"
#include "engine/components/SettingComponent.h"
#include "engine/components/TimerComponent.h"
#include "engine/EngineHostFixture.h"
#include "framework/event/IEventManager.h"
#include "framework/flow/IFlowManager.h"
#include "framework/fsm/IFsmManager.h"
#include "framework/objectpool/IObjectPoolManager.h"
#include "framework/reference/ReferencePool.h"
#include "framework/setting/ISettingManager.h"
#include "framework/timer/ITimerManager.h"
#include "platform/engine/scene/Scenes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace EngineHostTest {
namespace {

using EngineFramework::EngineFrameworkComponent;
using Framework::FrameworkManager;

// Shared by both witnesses, so the order of its entries is the order in which the managers let go.
std::vector<std::string>& Released() {
    static std::vector<std::string> released;
    return released;
}

// Queued in the event manager; goes back to the pool when that manager
// shuts down.
class QueuedWitness : public Framework::Event::IEventArgs {
public:
    int Id() const override { return Framework::Event::EventIdOf<QueuedWitness>(); }
    // The pool calls this when the event is returned to it. The object can live on in the pool, so
    // a destructor would not show that moment.
    void Clear() override { Released().push_back("event manager"); }
};

// Held by a pending timer's callback; goes when the timer manager shuts down.
struct TimerWitness {
    ~TimerWitness() { Released().push_back("timer manager"); }
};

class ManagerComponentsTest : public EngineHostFixture {
protected:
    template <class T>
    T& Add() {
        // The first call creates the object and later ones add to it, so asking for the same type
        // twice gives two components on one object.
        if (mObject == nullptr) mObject = &Engine::SceneObject::Create("Framework");
        return mObject->AddComponent<T>();
    }

    // Null until the first Add. It only points to the object, which the engine owns.
    Engine::SceneObject* mObject = nullptr;
};

TEST_F(ManagerComponentsTest, EachComponentCreatesItsManager) {
    // All components are added first and then initialised in list order, with the FSM component
    // ahead of the flow component.
    std::vector<EngineFrameworkComponent*> components = {
        &Add<EngineFramework::EventComponent>(), &Add<EngineFramework::FsmComponent>(),
        &Add<EngineFramework::ObjectPoolComponent>(), &Add<EngineFramework::TimerComponent>(),
        &Add<EngineFramework::FlowComponent>(), &Add<EngineFramework::SettingComponent>()};
    for (EngineFrameworkComponent* component : components) component->OnInit();

    EXPECT_NE(FrameworkManager::GetManager<Framework::Event::IEventManager>(), nullptr);
    EXPECT_NE(FrameworkManager::GetManager<Framework::Fsm::IFsmManager>(), nullptr);
    EXPECT_NE(FrameworkManager::GetManager<Framework::ObjectPool::IObjectPoolManager>(), nullptr);
    EXPECT_NE(FrameworkManager::GetManager<Framework::ITimerManager>(), nullptr);
    EXPECT_NE(FrameworkManager::GetManager<Framework::Flow::IFlowManager>(), nullptr);
    EXPECT_NE(FrameworkManager::GetManager<Framework::Setting::ISettingManager>(), nullptr);
}

// The registry shuts its managers down from the highest priority value to the
// lowest, so the order in which they release what they hold shows the order
// they were placed in.
TEST_F(ManagerComponentsTest, TheTimerManagerComesBeforeTheEventManagerWhateverTheListOrder) {
    // Both orders of initialisation must lead to the same shutdown order. The second pass adds new
    // components to the same object, after the shutdown of the first has removed the managers.
    const bool timerFirstInList[] = {false, true};
    for (const bool timerFirst : timerFirstInList) {
        SCOPED_TRACE(timerFirst ? "timer component listed first" : "event component listed first");
        auto& event = Add<EngineFramework::EventComponent>();
        auto& timer = Add<EngineFramework::TimerComponent>();
        if (timerFirst) timer.OnInit();
        event.OnInit();
        if (!timerFirst) timer.OnInit();
        FrameworkManager::InitDone();

        // No frame runs between here and the shutdown, so the event stays queued and the timer
        // stays pending. Otherwise the event could go back to the pool earlier and its entry would
        // say nothing about the shutdown.
        FrameworkManager::GetManager<Framework::Event::IEventManager>()->Publish(
            nullptr, Framework::ReferencePool::Acquire<QueuedWitness>());
        // The shared_ptr lets the callback be copied without making further witnesses, so one
        // entry is written, when the last copy goes.
        FrameworkManager::GetManager<Framework::ITimerManager>()->CreateTimeout(
            [witness = std::make_shared<TimerWitness>()] {}, 1000.0f);
        // Cleared right before the shutdown, so that only releases caused by it are compared.
        Released().clear();
        FrameworkManager::Shutdown();

        // The event manager lets go first, so it has the higher priority value and the timer
        // manager stands before it in the registry.
        EXPECT_EQ(Released(), (std::vector<std::string>{"event manager", "timer manager"}));
    }
}

TEST_F(ManagerComponentsTest, SettingsAreAuthoredInTheSceneDescription) {
    // The four flow components give the list in four ways: filled, empty, null and left out. Null
    // and left out must both read as nullopt, while the empty list stays a list.
    std::map<std::string, std::string> scenes = {
        {"Start", R"({"objects": [{"name": "Framework", "components": [
            {"type": "EngineFramework.FlowComponent",
             "fields": {"mFlowTypeNames": ["Game.InitFlow", "Game.UpdateFlow"], "mStartFlowTypeName": "Game.InitFlow"}},
            {"type": "EngineFramework.FlowComponent", "fields": {"mFlowTypeNames": []}},
            {"type": "EngineFramework.FlowComponent", "fields": {"mFlowTypeNames": null}},
            {"type": "EngineFramework.FlowComponent"},
            {"type": "EngineFramework.SettingComponent", "fields": {"mSettingConfigs": [
                {"mName": "Game", "mHelperTypeName": "EngineFramework.DefaultSettingHelper"}, {"mName": "Bare"}]}},
            {"type": "EngineFramework.SettingComponent"},
            {"type": "EngineFramework.TimerComponent"}]}]})"},
        {"Broken", R"({"objects": [{"components": [
            {"type": "EngineFramework.SettingComponent", "fields": {"mSettingConfigs": [{"mName": 3}]}}]}]})"},
    };
    // The source refers to the local map, so it may be asked only while this test is running.
    // Unknown names get nullopt.
    Engine::Scenes::AddSource([&](std::string_view name) -> std::optional<std::string> {
        const auto it = scenes.find(std::string(name));
        return it == scenes.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    Engine::Scenes::LoadScene("Start");
    Frames(1);

    const Engine::SceneObject* object = Engine::SceneObject::Find("Framework");
    ASSERT_NE(object, nullptr);
    using Names = std::optional<std::vector<std::string>>;
    // Collected in component order, which must match the order in the scene text for the
    // comparison to hold.
    std::vector<Names> flowLists;
    for (const auto* flow : object->GetComponents<EngineFramework::FlowComponent>()) {
        flowLists.push_back(flow->FlowTypeNames());
    }
    EXPECT_EQ(flowLists, (std::vector<Names>{std::vector<std::string>{"Game.InitFlow", "Game.UpdateFlow"},
                                             std::vector<std::string>{}, std::nullopt, std::nullopt}));
    // With several components of one type, GetComponent gives the first, and that is the one whose
    // start flow was authored.
    EXPECT_EQ(object->GetComponent<EngineFramework::FlowComponent>()->StartFlowTypeName(), "Game.InitFlow");
    using Configs = std::optional<std::vector<EngineFramework::EngineSettingConfig>>;
    std::vector<Configs> settingLists;
    for (const auto* setting : object->GetComponents<EngineFramework::SettingComponent>()) {
        settingLists.push_back(setting->SettingConfigs());
    }
    // "Bare" was authored without a helper type name and gets an empty one, so a record may leave
    // that field out.
    EXPECT_EQ(settingLists, (std::vector<Configs>{std::vector<EngineFramework::EngineSettingConfig>{
                                                      {"Game", "EngineFramework.DefaultSettingHelper"}, {"Bare", ""}},
                                                  std::nullopt}));
    EXPECT_NE(object->GetComponent<EngineFramework::TimerComponent>(), nullptr);

    // The number 3 stands where a string is needed. LoadScene raises this itself, so no frame has
    // to run first.
    EXPECT_THROW(Engine::Scenes::LoadScene("Broken"), Framework::FormatException);
}

}  // namespace
}  // namespace EngineHostTest
