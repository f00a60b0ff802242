/*
 * Checks when FlowComponent starts its flows and what happens if its settings name none or name
 * wrong ones. The test flows write their name to a shared list on entry, which shows what started
 * and in which frame. MakeComponents prepares the components on an inactive object, and InitDone
 * makes the registry valid; a start needs both the started component and the valid registry. Wrong
 * names raise during a frame, not from OnInit, so the tests read the exceptions from the engine's
 * console.
 */
#include "engine/components/FlowComponent.h"

#include "engine/components/FsmComponent.h"
#include "engine/EngineHostFixture.h"
#include "framework/flow/FlowBase.h"
#include "framework/flow/IFlowManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace EngineHostTest {
namespace {

using Framework::FrameworkManager;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One list for all flow types, created on first use. It outlives a test, so it is cleared in SetUp
// and wherever a loop begins a new case.
std::vector<std::string>& Entered() {
    static std::vector<std::string> entered;
    return entered;
}

// Each name gives a separate class, so the flows can be told apart by HasFlow and dynamic_cast as
// well as by what they write.
template <const char* Name>
class JournalFlow : public Framework::Flow::FlowBase {
protected:
    void OnEnter() override { Entered().push_back(Name); }
};

// Named arrays with static storage are needed, because a string literal cannot be a template
// argument.
constexpr char kLaunch[] = "Launch";
constexpr char kUpdate[] = "Update";
using LaunchFlow = JournalFlow<kLaunch>;
using UpdateFlow = JournalFlow<kUpdate>;

// A type of the right name that is no flow.
class NotAFlow : public Framework::Object {};

class FlowComponentTest : public EngineHostFixture {
protected:
    void SetUp() override {
        EngineHostFixture::SetUp();
        static const bool registered = [] {
            // Flows are registered together with their base FlowBase; NotAFlow is registered
            // without one, so its name resolves but gives no flow.
            Framework::RegisterType<LaunchFlow, Framework::Flow::FlowBase>("EngineHostTest.LaunchFlow");
            Framework::RegisterType<UpdateFlow, Framework::Flow::FlowBase>("EngineHostTest.UpdateFlow");
            Framework::RegisterType<NotAFlow>("EngineHostTest.NotAFlow");
            return true;
        }();
        (void)registered;
        Entered().clear();
    }

    // The components as the entry initialises them; the flow component is
    // enabled (so it starts in the next frame) only after its settings are in.
    EngineFramework::FlowComponent& MakeComponents(std::optional<std::vector<std::string>> flows,
                                                   std::string startFlow = "EngineHostTest.LaunchFlow") {
        auto& object = Engine::SceneObject::Create("Framework");
        object.SetActive(false);
        // The FSM component comes first because flows run as states of a state machine, which is
        // why the refusals below speak of FSM states.
        object.AddComponent<EngineFramework::FsmComponent>().OnInit();
        auto& component = object.AddComponent<EngineFramework::FlowComponent>();
        // nullopt means that no list was set and differs from an empty list: the first starts
        // nothing quietly, the second ends in an exception.
        component.SetFlowTypeNames(std::move(flows));
        component.SetStartFlowTypeName(std::move(startFlow));
        component.OnInit();
        object.SetActive(true);
        return component;
    }

    // Only exceptions count, so ordinary log output cannot upset the exact comparisons.
    std::vector<std::string> ConsoleExceptions() const {
        std::vector<std::string> messages;
        for (const auto& message : console) {
            if (message.type == Engine::LogType::Exception) messages.push_back(message.condition);
        }
        return messages;
    }
};

TEST_F(FlowComponentTest, FlowsStartOnceInTheFirstFrameWithTheComponentStartedAndTheRegistryValid) {
    struct Case {
        const char* name;
        int validAfterFrame;       // 0: before the first frame
        int disabledAfterFrame;    // 0: never; enabled again two frames later
        std::vector<std::string> entered;
    };
    // The second case becomes valid after two completed frames, so Launch is entered in frame 3.
    // In the third, the component is disabled after frame 1, the registry becomes valid after
    // frame 2 and the component is enabled after frame 3. Frames 4 and 5 still enter nothing, so
    // enabling it again does not resume the wait.
    const Case cases[] = {
        {"valid before the component starts", 0, 0, {"Launch in frame 1"}},
        {"valid two frames after it started", 2, 0, {"Launch in frame 3"}},
        {"disabled while it waits, enabled once valid", 2, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run within one test, so the engine, the registry and the journal are reset by
        // hand between them.
        Engine::Reset();
        FrameworkManager::Shutdown();
        Entered().clear();
        auto& component = MakeComponents(std::vector<std::string>{"EngineHostTest.LaunchFlow"});
        std::vector<std::string> entered;
        for (int frame = 0; frame < 5; ++frame) {
            if (frame == c.validAfterFrame) FrameworkManager::InitDone();
            // The check for frame > 0 keeps 0 free to mean never; without it, the first two cases
            // would be disabled before their first frame.
            if (frame > 0 && frame == c.disabledAfterFrame) component.SetEnabled(false);
            if (c.disabledAfterFrame > 0 && frame == c.disabledAfterFrame + 2) component.SetEnabled(true);
            Frames(1);
            // frame counts the frames already completed, so the one just run is frame + 1.
            // Emptying the journal after each frame ties every entry to its own frame.
            for (const std::string& flow : Entered()) entered.push_back(flow + " in frame " + std::to_string(frame + 1));
            Entered().clear();
        }
        EXPECT_EQ(entered, c.entered);
    }
}

TEST_F(FlowComponentTest, CreatesTheListedFlowsAndStartsTheNamedOne) {
    // The start flow is the second in the list, so entering Update shows that the choice goes by
    // name and not by position.
    MakeComponents(std::vector<std::string>{"EngineHostTest.LaunchFlow", "EngineHostTest.UpdateFlow"},
                   "EngineHostTest.UpdateFlow");
    FrameworkManager::InitDone();
    Frames(2);

    EXPECT_THAT(Entered(), ElementsAre("Update"));
    auto* flows = FrameworkManager::GetManager<Framework::Flow::IFlowManager>();
    // Launch was created although it was never entered.
    EXPECT_TRUE(flows->HasFlow<LaunchFlow>());
    EXPECT_NE(dynamic_cast<UpdateFlow*>(flows->GetCurrentFlow()), nullptr);
}

TEST_F(FlowComponentTest, NoFlowListStartsNothingAndAnEmptyOneIsRefusedByTheFlowManager) {
    MakeComponents(std::nullopt);
    FrameworkManager::InitDone();
    Frames(2);
    EXPECT_TRUE(ConsoleExceptions().empty());
    EXPECT_EQ(FrameworkManager::GetManager<Framework::Flow::IFlowManager>()->GetCurrentFlow(), nullptr);

    // The console is not cleared by hand, which is fine because the first half left no exceptions;
    // the one expected below belongs to the empty list.
    Engine::Reset();
    FrameworkManager::Shutdown();
    MakeComponents(std::vector<std::string>{});
    FrameworkManager::InitDone();
    Frames(2);
    EXPECT_THAT(ConsoleExceptions(), ElementsAre("Framework.FrameworkException: FSM states is invalid."));
    EXPECT_TRUE(Entered().empty());
}

TEST_F(FlowComponentTest, NamesThatResolveToNoFlowFail) {
    struct Case {
        const char* name;
        std::vector<std::string> flows;
        std::string startFlow;
        std::string error;
    };
    // The first two cases fail at the type lookup, for a listed flow and for the start flow. In
    // the third, the lookup succeeds but yields no flow, and the list is refused with the same
    // error as an empty one.
    const Case cases[] = {
        {"unknown flow", {"EngineHostTest.LaunchFlow", "Game.NoSuchFlow"}, "EngineHostTest.LaunchFlow",
         "System.ArgumentException: Can not find type 'Game.NoSuchFlow'."},
        {"unknown first flow", {"EngineHostTest.LaunchFlow"}, "Game.NoSuchFlow",
         "System.ArgumentException: Can not find type 'Game.NoSuchFlow'."},
        {"a type that is no flow", {"EngineHostTest.LaunchFlow", "EngineHostTest.NotAFlow"},
         "EngineHostTest.LaunchFlow", "Framework.FrameworkException: FSM states is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        FrameworkManager::Shutdown();
        console.clear();
        MakeComponents(c.flows, c.startFlow);
        FrameworkManager::InitDone();
        // Two frames run but one exception is expected, so a failed start is not tried again in
        // the next frame.
        Frames(2);
        EXPECT_THAT(ConsoleExceptions(), ElementsAre(c.error));
        // LaunchFlow is valid in every case, yet it is not entered: one bad name stops the whole
        // start.
        EXPECT_TRUE(Entered().empty());
    }
}

}  // namespace
}  // namespace EngineHostTest
