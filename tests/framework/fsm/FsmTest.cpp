/*
 * Checks a single state machine over its whole life: creation from a list of states, start,
 * changes, adding and removing states, named data, and destruction into the reference pool. Test
 * states journal their callbacks and accept handlers for enter and exit, so a test can act from
 * inside a transition. A machine holds at most one state of each type and looks states up by type.
 * Destroy leaves the current state, destroys the states, releases pooled data and makes the
 * machine available for reuse.
 */
#include "framework/fsm/Fsm.h"

#include "framework/reference/ReferencePool.h"
#include "framework/base/Exceptions.h"
#include "support/FsmTestStates.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Framework::Testing::ExpectFrameworkError;

namespace Framework::Fsm::Testing {
namespace {

using ::testing::ElementsAre;
using PlayerFsm = Fsm<Game::Player>;

// The machine belongs to the reference pool, so mFsm is a plain pointer that is never deleted
// here. Destroy is what gives the machine back.
class FsmTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestStates();
        Journal().clear();
        // Free machines other tests left in the pool would be handed out
        // before the one a test just destroyed.
        ReferencePool::RemoveAll<PlayerFsm>();
    }
    void TearDown() override {
        // Tests may destroy the machine themselves, so the flag is asked first. Reading it is
        // still possible then because the pool keeps the object.
        if (mFsm != nullptr && !mFsm->IsDestroyed()) mFsm->Destroy();
    }

    // Keeps the new machine in mFsm so that TearDown can finish it. A second call in one test
    // would lose track of the first machine.
    PlayerFsm& Make(PlayerFsm::States states = StatesOf<IdleState, RunState>()) {
        mFsm = PlayerFsm::Create("hero", &mOwner, std::move(states));
        return *mFsm;
    }

    Game::Player mOwner;
    PlayerFsm* mFsm = nullptr;
};

TEST_F(FsmTest, CreateInitialisesEveryStateInOrderWithoutStarting) {
    PlayerFsm& fsm = Make();
    EXPECT_THAT(Journal(), ElementsAre("IdleState.OnInit", "RunState.OnInit"));
    EXPECT_EQ(fsm.FullName(), "Player.hero");
    EXPECT_EQ(fsm.Owner(), &mOwner);
    EXPECT_EQ(fsm.FsmStateCount(), 2);
    EXPECT_FALSE(fsm.IsRunning());
    EXPECT_FALSE(fsm.IsDestroyed());
    // States exist and are initialised from creation on, but none is current until Start.
    EXPECT_EQ(fsm.CurrentState(), nullptr);
    EXPECT_EQ(fsm.GetState<IdleState>()->GetFsm(), &fsm);
}

TEST_F(FsmTest, CreateRejectsBadArguments) {
    Game::Player owner;
    // Each case carries its own call. All of them throw, so mFsm stays null and TearDown has
    // nothing to destroy.
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string message;
    };
    const Case cases[] = {
        {"no owner", [] { PlayerFsm::Create("hero", nullptr, StatesOf<IdleState>()); }, "FSM owner is invalid."},
        {"no states", [&] { PlayerFsm::Create("hero", &owner, {}); }, "FSM states is invalid."},
        {"a none state",
         [&] {
             auto states = StatesOf<IdleState>();
             // The null follows a valid state, so checking just the first entry or the list's size
             // would not be enough.
             states.push_back(nullptr);
             PlayerFsm::Create("hero", &owner, std::move(states));
         },
         "FSM states is invalid."},
        {"one type twice", [&] { PlayerFsm::Create("hero", &owner, StatesOf<IdleState, RunState, IdleState>()); },
         "FSM 'Player.hero' state 'IdleState' is already exist."},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure message, as the cases share the same check.
        SCOPED_TRACE(c.name);
        ExpectFrameworkError(c.run, c.message);
    }
}

TEST_F(FsmTest, StartAndChangeStateErrors) {
    PlayerFsm& fsm = Make();
    // Before Start there is no state to leave, so this fails even though RunState is stored.
    ExpectFrameworkError([&] { fsm.ChangeState<RunState>(); }, "Current state is invalid.");
    ExpectFrameworkError([&] { fsm.Start(nullptr); }, "State type is invalid.");
    // Player is a known type but not a state, which is reported differently from a real state type
    // that the machine lacks, as with JumpState next.
    ExpectFrameworkError([&] { fsm.Start(&TypeOf<Game::Player>()); }, "State type 'Player' is invalid.");
    ExpectFrameworkError([&] { fsm.Start<JumpState>(); },
                         "FSM 'Player.hero' can not start state 'JumpState' which is not exist.");

    fsm.Start<IdleState>();
    // RunState is stored, so it is the running machine alone that makes this fail. Moving on from
    // here takes ChangeState.
    ExpectFrameworkError([&] { fsm.Start<RunState>(); }, "FSM is running, can not start again.");
    ExpectFrameworkError([&] { fsm.ChangeState(nullptr); }, "State type is invalid.");
    ExpectFrameworkError([&] { fsm.ChangeState(&TypeOf<Game::Player>()); }, "State type 'Player' is invalid.");
    ExpectFrameworkError([&] { fsm.ChangeState<JumpState>(); },
                         "FSM 'Player.hero' can not change state to 'JumpState' which is not exist.");
    ExpectFrameworkError([&] { fsm.HasState(&TypeOf<Game::Player>()); }, "State type 'Player' is invalid.");
    ExpectFrameworkError([&] { fsm.GetState(nullptr); }, "State type is invalid.");
    EXPECT_EQ(fsm.CurrentState(), fsm.GetState<IdleState>()) << "failures change nothing";
}

TEST_F(FsmTest, ExitSeesTheNewStateAlready) {
    PlayerFsm& fsm = Make();
    fsm.Start(&TypeOf<IdleState>());
    auto* idle = fsm.GetState<IdleState>();
    auto* run = fsm.GetState<RunState>();
    // Starting does not count as leaving something, so there is no previous state yet.
    EXPECT_EQ(fsm.PreState(), nullptr);
    EXPECT_TRUE(idle->IsRunning());

    Journal().clear();
    fsm.ChangeState<RunState>();
    EXPECT_THAT(Journal(), ElementsAre("IdleState.OnExit(false)", "RunState.OnEnter"));
    // IdleState noted these values during its OnExit. The current and previous states are updated
    // before the exit callback, so code there already sees RunState as current and itself as
    // previous.
    EXPECT_EQ(idle->currentSeenInExit, run);
    EXPECT_EQ(idle->preSeenInExit, idle);
    // The state being left no longer counts as running, even inside its own OnExit.
    EXPECT_FALSE(idle->wasRunningInExit);
    EXPECT_EQ(fsm.PreState(), idle);
    EXPECT_TRUE(run->IsRunning());

    Journal().clear();
    // Changing to the state that is already current is a full transition: it is left, entered
    // again and becomes its own previous state.
    fsm.ChangeState(&TypeOf<RunState>());
    EXPECT_THAT(Journal(), ElementsAre("RunState.OnExit(false)", "RunState.OnEnter"));
    EXPECT_EQ(fsm.PreState(), run);
}

TEST_F(FsmTest, StatesChangeTheirOwnMachine) {
    PlayerFsm& fsm = Make(StatesOf<IdleState, RunState, JumpState>());
    // The keyword template is needed because self has a deduced type in this generic lambda. The
    // change happens inside Start, which then returns with RunState current.
    fsm.GetState<IdleState>()->onEnter = [](auto& self) { self.template ChangeState<RunState>(); };
    fsm.Start<IdleState>();
    EXPECT_EQ(fsm.CurrentState(), fsm.GetState<RunState>());

    auto* run = fsm.GetState<RunState>();
    // A stored type the registry does not know is still a state.
    run->ChangeState(&TypeOf<JumpState>());
    EXPECT_EQ(fsm.CurrentState(), fsm.GetState<JumpState>());
    ExpectFrameworkError([&] { run->ChangeState(nullptr); }, "State type is invalid.");
    // The state's own ChangeState reports the full name Game.Player, whereas the machine's reports
    // the short name Player.
    ExpectFrameworkError([&] { run->ChangeState(&TypeOf<Game::Player>()); }, "State type 'Game.Player' is invalid.");

    // Never given to a machine, so it has none to change.
    RunState loose;
    ExpectFrameworkError([&] { loose.ChangeState<IdleState>(); }, "FSM is invalid.");
    ExpectFrameworkError([&] { loose.ChangeState(&TypeOf<IdleState>()); }, "FSM is invalid.");
}

TEST_F(FsmTest, AddAndRemoveStates) {
    PlayerFsm& fsm = Make(StatesOf<IdleState>());
    // Adding a duplicate or a null is refused with false, whereas the same input to Create raises
    // an error.
    EXPECT_FALSE(fsm.AddState(std::make_unique<IdleState>()));
    EXPECT_FALSE(fsm.AddState(nullptr));
    EXPECT_FALSE(fsm.AddState<IdleState>());
    Journal().clear();
    EXPECT_TRUE(fsm.AddState<RunState>());
    EXPECT_TRUE(fsm.AddState(std::make_unique<JumpState>()));
    EXPECT_THAT(Journal(), ElementsAre("RunState.OnInit", "JumpState.OnInit"));
    EXPECT_EQ(fsm.FsmStateCount(), 3);
    EXPECT_TRUE(fsm.HasState(&TypeOf<JumpState>()));

    fsm.Start<IdleState>();
    Journal().clear();
    // The current state cannot be removed, by pointer or by type. It has to be left first.
    EXPECT_FALSE(fsm.RemoveState(fsm.CurrentState()));
    EXPECT_FALSE(fsm.RemoveState<IdleState>());
    EXPECT_TRUE(fsm.HasState<IdleState>());
    EXPECT_FALSE(fsm.RemoveState(nullptr));

    // Another object of a stored type removes the stored one.
    RunState other;
    EXPECT_TRUE(fsm.RemoveState(&other));
    EXPECT_FALSE(fsm.HasState<RunState>());
    EXPECT_TRUE(fsm.RemoveState<JumpState>());
    EXPECT_FALSE(fsm.RemoveState<JumpState>());
    // OnDestroy alone is called on removal: these two were never entered, so there is no exit to
    // report.
    EXPECT_THAT(Journal(), ElementsAre("RunState.OnDestroy", "JumpState.OnDestroy"));
    EXPECT_EQ(fsm.GetAllStates(), (std::vector<FsmState<Game::Player>*>{fsm.GetState<IdleState>()}));

    // Two null entries go in and a count of 1 comes out, so the old contents are dropped, not
    // appended to.
    List<FsmState<Game::Player>*> results{nullptr, nullptr};
    fsm.GetAllStates(&results);
    EXPECT_EQ(results.Count(), 1);
    ExpectFrameworkError([&] { fsm.GetAllStates(nullptr); }, "Results is invalid.");
}

// Under the asan preset, a state freed by its own removal fails here.
TEST_F(FsmTest, AStateMayRemoveItselfWhileLeaving) {
    PlayerFsm& fsm = Make();
    auto* idle = fsm.GetState<IdleState>();
    idle->onExit = [](auto& self) {
        // Works here, unlike removing the current state from outside, because RunState has already
        // become current when the exit handler runs.
        EXPECT_TRUE(self.GetFsm()->template RemoveState<IdleState>());
        self.preSeenInExit = nullptr;  // the state is still usable after its removal
    };
    fsm.Start<IdleState>();
    Journal().clear();
    fsm.ChangeState<RunState>();
    // OnDestroy falls between leaving IdleState and entering RunState: the removal takes effect at
    // once for the callback, while the object is kept until its exit is over.
    EXPECT_THAT(Journal(), ElementsAre("IdleState.OnExit(false)", "IdleState.OnDestroy", "RunState.OnEnter"));
    EXPECT_FALSE(fsm.HasState<IdleState>());
    EXPECT_EQ(fsm.FsmStateCount(), 1);
}

TEST_F(FsmTest, DataNamesAndLookups) {
    PlayerFsm& fsm = Make();
    for (const char* name : {""}) {
        ExpectFrameworkError([&] { fsm.HasData(name); }, "Data name is invalid.");
        ExpectFrameworkError([&] { fsm.GetData(name); }, "Data name is invalid.");
        ExpectFrameworkError([&] { fsm.SetData(name, nullptr); }, "Data name is invalid.");
        ExpectFrameworkError([&] { fsm.RemoveData(name); }, "Data name is invalid.");
    }
    EXPECT_FALSE(fsm.HasData("speed"));
    // An unknown name is an ordinary answer, null or false, in contrast to the invalid name above,
    // which raises an error.
    EXPECT_EQ(fsm.GetData("speed"), nullptr);
    EXPECT_FALSE(fsm.RemoveData("speed"));

    auto* payload = ReferencePool::Acquire<Payload>();
    fsm.SetData("speed", payload);
    EXPECT_TRUE(fsm.HasData("speed"));
    // Data names are compared with case.
    EXPECT_FALSE(fsm.HasData("Speed"));
    EXPECT_EQ(fsm.GetData<Payload>("speed"), payload);
    fsm.SetData("nothing", static_cast<Payload*>(nullptr));
    // A null can be stored and counts as present. GetData returns null for this name and for an
    // unknown one alike, so HasData is what tells them apart.
    EXPECT_TRUE(fsm.HasData("nothing"));
    EXPECT_EQ(fsm.GetData("nothing"), nullptr);
}

TEST_F(FsmTest, DataRecordsGoBackToThePoolOnceNoLongerHeld) {
    PlayerFsm& fsm = Make();
    auto* first = ReferencePool::Acquire<Payload>();
    auto* second = ReferencePool::Acquire<Payload>();
    auto* shared = ReferencePool::Acquire<Payload>();

    fsm.SetData("a", first);
    // Replacing a value releases the old record, as no other name holds it.
    fsm.SetData("a", second);
    EXPECT_EQ(first->PoolState(), ReferenceState::Free) << "replaced record released";
    EXPECT_EQ(second->PoolState(), ReferenceState::InUse);

    // Releasing the old value without comparing it to the new one would free the record that is
    // being stored.
    fsm.SetData("a", second);
    EXPECT_EQ(second->PoolState(), ReferenceState::InUse) << "the same record stored again stays";

    fsm.SetData("b", shared);
    fsm.SetData("c", shared);
    // The record is still held as "c". A record is released when its last name goes, not with each
    // name removed.
    EXPECT_TRUE(fsm.RemoveData("b"));
    EXPECT_EQ(shared->PoolState(), ReferenceState::InUse) << "still held under another name";
    // Leaves shared under two names, "c" and "d", so that Destroy meets it twice and has to
    // release it once.
    fsm.SetData("d", shared);

    EXPECT_TRUE(fsm.RemoveData("a"));
    EXPECT_EQ(second->PoolState(), ReferenceState::Free);

    // The strict check is a setting of the whole pool, so the former value is kept and put back
    // for later tests.
    const bool strict = ReferencePool::EnableStrictCheck();
    ReferencePool::SetEnableStrictCheck(true);
    fsm.Destroy();  // a second release of `shared` would raise here
    ReferencePool::SetEnableStrictCheck(strict);
    EXPECT_EQ(shared->PoolState(), ReferenceState::Free);
}

// Data its caller made is stored like pooled data but never released: it
// stays the caller's when replaced, removed or left behind by Destroy.
TEST_F(FsmTest, CallerOwnedDataStaysTheCallers) {
    PlayerFsm& fsm = Make();
    // A local object, not acquired from the pool, so handing it back there would be wrong in each
    // of the three cases below.
    Payload mine;
    auto* pooled = ReferencePool::Acquire<Payload>();
    fsm.SetData("a", &mine);
    EXPECT_EQ(fsm.GetData<Payload>("a"), &mine);
    // First case: replaced by a pooled record. The removal of "b" is the second, and "c" is left
    // for Destroy as the third.
    fsm.SetData("a", pooled);
    fsm.SetData("b", &mine);
    EXPECT_TRUE(fsm.RemoveData("b"));
    fsm.SetData("c", &mine);
    fsm.Destroy();
    EXPECT_EQ(mine.clears, 0);
    // Detached is the state of a record the pool does not manage, and storing it did not change
    // that. The pooled record beside it is freed as usual.
    EXPECT_EQ(mine.PoolState(), ReferenceState::Detached);
    EXPECT_EQ(pooled->PoolState(), ReferenceState::Free);
}

TEST_F(FsmTest, DestroyClearsTheMachineIntoThePool) {
    PlayerFsm& fsm = Make();
    auto* payload = ReferencePool::Acquire<Payload>();
    fsm.SetData("speed", payload);
    fsm.Start<IdleState>();
    fsm.ChangeState<RunState>();
    Journal().clear();

    fsm.Destroy();
    // The current state is left with true, then the states are destroyed in the order they were
    // given. IdleState was left earlier, so it gets no second exit.
    EXPECT_THAT(Journal(), ElementsAre("RunState.OnExit(true)", "IdleState.OnDestroy", "RunState.OnDestroy"));
    EXPECT_EQ(payload->PoolState(), ReferenceState::Free);
    EXPECT_TRUE(fsm.IsDestroyed());
    // The pool keeps freed machines alive, which is why fsm can still be read after Destroy.
    EXPECT_EQ(fsm.PoolState(), ReferenceState::Free);

    // The pool hands the same machine out again under its new name.
    Game::Player other;
    PlayerFsm* again = PlayerFsm::Create("villain", &other, StatesOf<IdleState>());
    // SetUp emptied the pool, so the machine just freed is the one reused. The checks that follow
    // show that name, states, data and running state all start afresh.
    EXPECT_EQ(again, &fsm);
    EXPECT_EQ(again->FullName(), "Player.villain");
    EXPECT_EQ(again->FsmStateCount(), 1);
    EXPECT_FALSE(again->HasData("speed"));
    EXPECT_FALSE(again->IsRunning());
    mFsm = again;
}

}  // namespace
}  // namespace Framework::Fsm::Testing
