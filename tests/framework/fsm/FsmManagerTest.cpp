/*
 * Checks the manager that creates, finds, lists and destroys state machines under a key made of
 * the owner type's short name and the machine's name. Machines come from a reference pool and go
 * back to it when destroyed, so one address can serve several machines in turn. The test states
 * record their callbacks in a journal, which shows what creation, failure and shutdown did to
 * them. SetUp empties the pool of player machines and clears the journal so that neither carries
 * over between tests.
 */
#include "framework/fsm/FsmManager.h"

#include "framework/base/Exceptions.h"
#include "framework/fsm/Fsm.h"
#include "framework/reference/ReferencePool.h"
#include "support/FsmTestStates.h"
#include "support/RecordingLogHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using Framework::Testing::ExpectFrameworkError;

namespace Framework::Fsm::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// An owner whose short name matches Game::Player's.
class OtherState : public FsmState<Other::Player> {};

class FsmManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestStates();
        Journal().clear();
        // Free machines other tests left in the pool would be handed out
        // before the one a test just destroyed.
        ReferencePool::RemoveAll<Fsm<Game::Player>>();
    }
    // Runs before the members are destroyed, so the machines are finished while their owner mHero
    // still exists.
    void TearDown() override { mManager.Shutdown(); }

    FsmManager mManager;
    Game::Player mHero;
};

TEST_F(FsmManagerTest, RegistersMachinesByOwnerShortNameAndName) {
    // Registered under "Player.hero": the owner's short type name, a dot, then the name given
    // here.
    IFsm<Game::Player>* fsm = mManager.CreateFsm("hero", &mHero, std::make_unique<IdleState>());
    EXPECT_EQ(mManager.Count(), 1);
    EXPECT_TRUE(mManager.HasFsm<Game::Player>("hero"));
    EXPECT_TRUE(mManager.HasFsm(&TypeOf<Game::Player>(), "hero"));
    // Names are compared with case.
    EXPECT_FALSE(mManager.HasFsm<Game::Player>("Hero"));
    EXPECT_EQ(mManager.GetFsm<Game::Player>("hero"), fsm);
    // The lookup by type pointer returns the FsmBase side of the machine, hence the cast before
    // comparing.
    EXPECT_EQ(mManager.GetFsm(&TypeOf<Game::Player>(), "hero"), dynamic_cast<FsmBase*>(fsm));
    EXPECT_EQ(mManager.GetFsm<Game::Player>("villain"), nullptr);

    ExpectFrameworkError([&] { mManager.CreateFsm("hero", &mHero, std::make_unique<RunState>()); },
                         "Already exist FSM 'Player.hero'.");
    EXPECT_EQ(Journal(), std::vector<std::string>{"IdleState.OnInit"}) << "the refused machine made no state";

    // Same short name, other namespace: the key is taken as well.
    Other::Player stranger;
    ExpectFrameworkError([&] { mManager.CreateFsm("hero", &stranger, std::make_unique<OtherState>()); },
                         "Already exist FSM 'Player.hero'.");
    // HasFsm looks at the key alone, which both Player types share, while the typed GetFsm also
    // needs the owner type to match. A true answer here therefore does not promise a usable
    // pointer.
    EXPECT_TRUE(mManager.HasFsm<Other::Player>("hero"));
    EXPECT_EQ(mManager.GetFsm<Other::Player>("hero"), nullptr) << "the machine there has another owner type";
}

TEST_F(FsmManagerTest, AMachineThatFailsToBuildIsNeitherRegisteredNorFinished) {
    ExpectFrameworkError(
        [&] {
            mManager.CreateFsm("hero", &mHero, std::make_unique<IdleState>(), std::make_unique<RunState>(),
                               std::make_unique<IdleState>());
        },
        "FSM 'Player.hero' state 'IdleState' is already exist.");
    // The states are initialised one by one until the repeated IdleState is met. The two that had
    // OnInit get no OnDestroy when the machine is given up.
    EXPECT_THAT(Journal(), ElementsAre("IdleState.OnInit", "RunState.OnInit"));
    EXPECT_FALSE(mManager.HasFsm<Game::Player>("hero"));

    IFsm<Game::Player>* fsm = mManager.CreateFsm("hero", &mHero, std::make_unique<RunState>());
    // Just the new RunState is present, so the retry inherits no state from the failed attempt.
    EXPECT_EQ(fsm->FsmStateCount(), 1);
    EXPECT_FALSE(fsm->HasState<IdleState>());
}

TEST_F(FsmManagerTest, DestroyFreesTheKeyForANewMachine) {
    IFsm<Game::Player>* fsm = mManager.CreateFsm("hero", &mHero, std::make_unique<IdleState>());
    EXPECT_TRUE(mManager.DestroyFsm<Game::Player>("hero"));
    // Destroying a machine that is no longer there is answered with false, not an error.
    EXPECT_FALSE(mManager.DestroyFsm<Game::Player>("hero"));
    EXPECT_EQ(mManager.Count(), 0);

    IFsm<Game::Player>* again = mManager.CreateFsm("hero", &mHero, std::make_unique<IdleState>());
    // The address comparison holds because SetUp emptied the pool, which leaves the machine just
    // destroyed as the one to hand out.
    EXPECT_EQ(again, fsm) << "taken again from the pool";
    EXPECT_EQ(again->FullName(), "Player.hero");
    EXPECT_TRUE(mManager.DestroyFsm(again));

    IFsm<Game::Player>* renamed = mManager.CreateFsm("sidekick", &mHero, std::make_unique<IdleState>());
    EXPECT_EQ(renamed->FullName(), "Player.sidekick");
    // This test goes through three ways to destroy a machine: by owner type and name, by typed
    // interface, and here by base pointer.
    EXPECT_TRUE(mManager.DestroyFsm(mManager.GetFsm(&TypeOf<Game::Player>(), "sidekick")));
    EXPECT_TRUE(mManager.GetAllFsms().empty());
}

TEST_F(FsmManagerTest, ArgumentChecks) {
    ExpectFrameworkError([&] { mManager.HasFsm(nullptr, "hero"); }, "Owner type is invalid.");
    ExpectFrameworkError([&] { mManager.GetFsm(nullptr, "hero"); }, "Owner type is invalid.");
    ExpectFrameworkError([&] { mManager.DestroyFsm(nullptr, "hero"); }, "Owner type is invalid.");
    // A bare nullptr would not say which overload is meant, so the casts pick the base and the
    // typed one in turn.
    ExpectFrameworkError([&] { mManager.DestroyFsm(static_cast<FsmBase*>(nullptr)); }, "FSM is invalid.");
    ExpectFrameworkError([&] { mManager.DestroyFsm(static_cast<IFsm<Game::Player>*>(nullptr)); }, "FSM is invalid.");
    ExpectFrameworkError([&] { mManager.GetAllFsms(nullptr); }, "Results is invalid.");
}

TEST_F(FsmManagerTest, ListsEveryMachine) {
    auto* a = dynamic_cast<FsmBase*>(mManager.CreateFsm("a", &mHero, std::make_unique<IdleState>()));
    auto* b = dynamic_cast<FsmBase*>(mManager.CreateFsm("b", &mHero, std::make_unique<IdleState>()));
    EXPECT_THAT(mManager.GetAllFsms(), ElementsAre(a, b));
    // Starts with a null entry to show that the call clears the list before filling it.
    List<FsmBase*> results{nullptr};
    mManager.GetAllFsms(&results);
    EXPECT_THAT(results.Items(), ElementsAre(a, b));
    EXPECT_EQ(&a->OwnerType(), &TypeOf<Game::Player>());
    EXPECT_EQ(a->AllStates().size(), 1u);
}

TEST_F(FsmManagerTest, ShutdownLeavesAndDestroysEveryStateOnce) {
    IFsm<Game::Player>* running = mManager.CreateFsm("running", &mHero, std::make_unique<IdleState>(),
                                                     std::make_unique<RunState>());
    // Never started, so shutdown destroys its state without an OnExit.
    mManager.CreateFsm("idle", &mHero, std::make_unique<IdleState>());
    running->Start<RunState>();
    Journal().clear();

    mManager.Shutdown();
    // IdleState.OnDestroy is expected twice, once for each machine. The order of the destroy
    // entries is left open; the next check fixes just the exit as the first entry.
    EXPECT_THAT(Journal(), UnorderedElementsAre("RunState.OnExit(true)", "IdleState.OnDestroy", "RunState.OnDestroy",
                                                "IdleState.OnDestroy"));
    EXPECT_EQ(Journal().front(), "RunState.OnExit(true)");
    EXPECT_EQ(mManager.Count(), 0);
}

TEST_F(FsmManagerTest, ShutdownGoesOnPastAFailingMachine) {
    Framework::Testing::ScopedRecordingLog log;
    IFsm<Game::Player>* failing = mManager.CreateFsm("failing", &mHero, std::make_unique<IdleState>());
    mManager.CreateFsm("fine", &mHero, std::make_unique<RunState>());
    // The throwing handler runs when shutdown leaves the current state.
    failing->GetState<IdleState>()->onExit = [](auto&) { throw FrameworkException("exit failed"); };
    failing->Start<IdleState>();
    Journal().clear();

    mManager.Shutdown();
    // The exit is journalled although it throws, and the failing machine's state then gets no
    // OnDestroy. The second machine is still finished normally.
    EXPECT_THAT(Journal(), ElementsAre("IdleState.OnExit(true)", "RunState.OnDestroy"));
    // The exception does not leave Shutdown but is passed to the log, which the recording helper
    // captures.
    EXPECT_THAT(log.Sink().Exceptions(), ElementsAre("exit failed"));
    EXPECT_EQ(mManager.Count(), 0);
}

}  // namespace
}  // namespace Framework::Fsm::Testing
