/*
 * Drives a flow manager through the framework's own start and shutdown, and checks the order in
 * which flows are initialised, entered, left and destroyed. Flows write their callbacks to a
 * shared journal, which the tests compare with the expected sequence. The flow manager runs its
 * flows as states of one machine held by the FSM manager, so InitDone must have connected the two
 * before InitFlows, and InitFlows must come before nearly any other call. Errors are compared by
 * their exact text.
 */
#include "framework/flow/FlowManager.h"

#include "framework/module/FrameworkManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/base/Exceptions.h"
#include "framework/fsm/IFsmManager.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Framework::Testing::ExpectFrameworkError;

namespace Framework::Flow {
namespace {

using ::testing::ElementsAre;

// One journal for the whole test program, since flows are owned and destroyed by the manager and
// could not hand back records of their own. Tests clear it to look at a single phase.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// A launch-like chain: each flow moves on by itself and the first removes
// itself on leaving, then still uses its own members.
class SecondFlow;

class FirstFlow : public FlowBase {
protected:
    void OnInit() override { Journal().push_back("First.OnInit"); }
    void OnEnter() override {
        Journal().push_back("First.OnEnter");
        // Switches from inside the enter callback, so a single StartFlow call returns with
        // SecondFlow already current.
        SwitchFlow<SecondFlow>();
    }
    void OnExit(bool isShutdown) override {
        Journal().push_back(isShutdown ? "First.OnExit(true)" : "First.OnExit(false)");
        // Accepted because SecondFlow is already the current flow while this one leaves. OnDestroy
        // runs inside this call, but the object must live on, as the next line reads mName.
        RemoveFlow<FirstFlow>();
        Journal().push_back(mName + ".left");
    }
    void OnDestroy() override { Journal().push_back("First.OnDestroy"); }

private:
    std::string mName = "First";
};

// The using declarations make the flow's own lookups public, so a test can compare them with the
// manager's.
class SecondFlow : public FlowBase {
public:
    using FlowBase::GetFlow;
    using FlowBase::HasFlow;

protected:
    void OnInit() override { Journal().push_back("Second.OnInit"); }
    void OnEnter() override { Journal().push_back("Second.OnEnter"); }
    void OnExit(bool isShutdown) override {
        Journal().push_back(isShutdown ? "Second.OnExit(true)" : "Second.OnExit(false)");
    }
    void OnDestroy() override { Journal().push_back("Second.OnDestroy"); }
};

// Journals nothing but its destruction, so being added or entered leaves no entry.
class ThirdFlow : public FlowBase {
protected:
    void OnDestroy() override { Journal().push_back("Third.OnDestroy"); }
};

// Builds new objects for each call because InitFlows takes ownership of them. The vector's order
// is also the order of the OnInit calls.
std::vector<std::unique_ptr<FlowBase>> Flows() {
    std::vector<std::unique_ptr<FlowBase>> flows;
    flows.push_back(std::make_unique<FirstFlow>());
    flows.push_back(std::make_unique<SecondFlow>());
    return flows;
}

class FlowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        RegisterType<FirstFlow, FlowBase>("Launch.FirstFlow");
        RegisterType<SecondFlow, FlowBase>("Launch.SecondFlow");
        RegisterType<ThirdFlow, FlowBase>("Launch.ThirdFlow");
        mFsm = FrameworkManager::CreateManager<Fsm::IFsmManager>();
        mFlows = FrameworkManager::CreateManager<IFlowManager>();
        // Lets the flow manager find the FSM manager, so both must exist by now.
        FrameworkManager::InitDone();
        Journal().clear();
    }
    void TearDown() override { FrameworkManager::Shutdown(); }

    Fsm::IFsmManager* mFsm = nullptr;
    IFlowManager* mFlows = nullptr;
};

TEST_F(FlowManagerTest, NothingButGetCurrentFlowWorksBeforeInitFlows) {
    EXPECT_EQ(mFlows->GetCurrentFlow(), nullptr);
    // Both the template and the type pointer forms are listed, as each has to make the check
    // itself or reach it.
    const std::function<void()> calls[] = {
        [&] { mFlows->CurrentFlow(); },
        [&] { mFlows->PreFlow(); },
        [&] { mFlows->StartFlow<FirstFlow>(); },
        [&] { mFlows->StartFlow(&TypeOf<FirstFlow>()); },
        [&] { mFlows->HasFlow<FirstFlow>(); },
        [&] { mFlows->GetFlow(&TypeOf<FirstFlow>()); },
        [&] { mFlows->AddFlow(std::make_unique<ThirdFlow>()); },
        [&] { mFlows->AddFlow<ThirdFlow>(); },
        [&] { mFlows->RemoveFlow<FirstFlow>(); },
        [&] { mFlows->SwitchFlow<FirstFlow>(); },
        [&] { mFlows->SwitchFlow(&TypeOf<FirstFlow>()); },
    };
    for (const auto& call : calls) ExpectFrameworkError(call, "You must initialize flow first.");
}

TEST_F(FlowManagerTest, InitFlowsNeedsTheFsmManagerFromInitDone) {
    // Built directly rather than through FrameworkManager, so InitDone has not run for it.
    FlowManager early;
    ExpectFrameworkError([&] { early.InitFlows(Flows()); }, "FSM manager is invalid.");
}

TEST_F(FlowManagerTest, InitFlowsMakesOneMachineOwnedByTheManager) {
    mFlows->InitFlows(Flows());
    EXPECT_THAT(Journal(), ElementsAre("First.OnInit", "Second.OnInit"));
    ASSERT_TRUE(mFsm->HasFsm<IFlowManager>(""));
    EXPECT_EQ(mFsm->GetFsm<IFlowManager>("")->FullName(), "IFlowManager.");
    // The machine is keyed by the interface type IFlowManager, not the concrete class, and its
    // owner is the manager itself.
    EXPECT_EQ(mFsm->GetFsm<IFlowManager>("")->Owner(), mFlows);
    EXPECT_EQ(mFlows->GetFlow<SecondFlow>()->FlowManager(), mFlows);
    // The second call asks for a machine under the same key and is refused by the FSM manager.
    ExpectFrameworkError([&] { mFlows->InitFlows(Flows()); }, "Already exist FSM 'IFlowManager.'.");
}

// Under the asan preset, a flow freed by its own removal fails here.
TEST_F(FlowManagerTest, FlowsMoveOnAndRemoveThemselves) {
    mFlows->InitFlows(Flows());
    // After InitFlows and before StartFlow there is no current flow, which gives null and no
    // longer an error.
    EXPECT_EQ(mFlows->CurrentFlow(), nullptr);
    Journal().clear();
    mFlows->StartFlow<FirstFlow>();
    EXPECT_THAT(Journal(), ElementsAre("First.OnEnter", "First.OnExit(false)", "First.OnDestroy", "First.left",
                                       "Second.OnEnter"));
    EXPECT_EQ(mFlows->GetCurrentFlow(), mFlows->GetFlow<SecondFlow>());
    EXPECT_EQ(mFlows->CurrentFlow(), mFlows->GetFlow<SecondFlow>());
    EXPECT_FALSE(mFlows->HasFlow<FirstFlow>());
    ASSERT_NE(mFlows->PreFlow(), nullptr);
    // A dynamic_cast reads the object, so this also needs the removed flow to be still alive.
    EXPECT_NE(dynamic_cast<FirstFlow*>(mFlows->PreFlow()), nullptr) << "the removed flow is still the previous one";

    auto* second = mFlows->GetFlow<SecondFlow>();
    EXPECT_TRUE(second->HasFlow(&TypeOf<SecondFlow>()));
    EXPECT_EQ(second->GetFlow(&TypeOf<SecondFlow>()), second);
    EXPECT_EQ(mFlows->GetFlow(&TypeOf<FirstFlow>()), nullptr);
    // The message uses the short type name, although the flow is registered as Launch.FirstFlow.
    ExpectFrameworkError([&] { mFlows->SwitchFlow(&TypeOf<FirstFlow>()); },
                         "FSM 'IFlowManager.' can not change state to 'FirstFlow' which is not exist.");

    EXPECT_TRUE(mFlows->AddFlow<ThirdFlow>());
    // Flows are unique by type: a second ThirdFlow object is turned down with false, not an
    // exception.
    EXPECT_FALSE(mFlows->AddFlow(std::make_unique<ThirdFlow>()));
    mFlows->SwitchFlow(&TypeOf<ThirdFlow>());
    EXPECT_EQ(mFlows->PreFlow(), second);
}

TEST_F(FlowManagerTest, TheFsmManagersShutdownEndsTheFlows) {
    mFlows->InitFlows(Flows());
    EXPECT_TRUE(mFlows->AddFlow<ThirdFlow>());
    mFlows->StartFlow(&TypeOf<FirstFlow>());
    // FirstFlow has already been left and removed during StartFlow, so it has no part in the
    // shutdown sequence that follows.
    Journal().clear();
    FrameworkManager::Shutdown();
    // The current flow is left with true before any flow is destroyed. ThirdFlow was never entered
    // and so gets no exit.
    EXPECT_THAT(Journal(), ElementsAre("Second.OnExit(true)", "Second.OnDestroy", "Third.OnDestroy"));
}

}  // namespace
}  // namespace Framework::Flow
