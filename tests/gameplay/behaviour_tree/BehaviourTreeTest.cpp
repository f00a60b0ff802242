/*
 * Checks behaviour tree nodes at two levels. The table tests hand fixed child statuses straight to
 * a composite's evaluation, without running a child. The integration tests build trees from
 * encoded records, play them and step the frame driver so that waits time out, then compare the
 * statuses of the tree and its nodes. Probe nodes report their hooks through a static log, because
 * the tree creates them itself from a class name. Pool counts taken before and after show whether
 * failed builds and released trees give their nodes back.
 */
#include "gameplay/behaviour_tree/BehaviourTree.h"

#include "gameplay/behaviour_tree/TreeFixture.h"
#include "framework/base/Exceptions.h"
#include "gameplay/behaviour_tree/NodeConfig.h"
#include "gameplay/behaviour_tree/nodes/Break.h"
#include "gameplay/behaviour_tree/nodes/Invariant.h"
#include "gameplay/behaviour_tree/nodes/Inverter.h"
#include "gameplay/behaviour_tree/nodes/LogAction.h"
#include "gameplay/behaviour_tree/nodes/ParallelAnd.h"
#include "gameplay/behaviour_tree/nodes/ParallelOr.h"
#include "gameplay/behaviour_tree/nodes/Selector.h"
#include "gameplay/behaviour_tree/nodes/Sequence.h"
#include "gameplay/behaviour_tree/nodes/Wait.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TreeTestGame {


// Notes every hook it runs; its outcome is set by the test.
class Probe : public Framework::BehaviourTree::Action<Framework::BehaviourTree::NodeConfig> {
public:
    // Shared by the whole class, so entries from several nodes appear in the order they ran, each
    // prefixed with its node's id. It outlives a test and has to be cleared between them.
    static inline std::vector<std::string> log;
    // Read at evaluation time, so a test may change it after the tree is built and before it is
    // played.
    static inline Status outcome = Status::Success;

protected:
    // A node given no configuration logs "2:init(none)" instead of "2:init", so a lost
    // configuration shows up in the log comparison.
    void OnInit(Framework::BehaviourTree::NodeConfig* config) override { Note("init", config != nullptr); }
    void OnEnter() override { Note("enter"); }
    void OnExecute() override { Note("execute"); }
    void OnExit() override { Note("exit"); }
    void OnStop() override { Note("stop"); }
    void OnReset() override { Note("reset"); }
    void OnDestroy() override { Note("destroy"); }
    Status CheckRunningStatus() override { return outcome; }

private:
    void Note(const char* hook, bool flag = true) {
        log.push_back(std::to_string(mId) + ":" + hook + (flag ? "" : "(none)"));
    }
};

// A node class that forgot to evaluate itself.
class Silent : public Framework::BehaviourTree::Action<Framework::BehaviourTree::NodeConfig> {};

}  // namespace TreeTestGame

namespace Framework::BehaviourTree {
namespace {

using Testing::FindNode;
using Testing::N;
using Testing::Statuses;
using Testing::UsingCount;
using S = RunningStatus;

// The work sits in the initialiser of a function-local static, so it runs once per process however
// many tests call it. A second run would create the assembly and register both names again.
void RegisterGameNodes() {
    static const bool done = [] {
        RegisterGameplayTypes();
        auto& game = TypeRegistry::Instance().CreateAssembly("BehaviourTreeTest.Game");
        RegisterType<TreeTestGame::Probe, IReference, INode>("Game.AI.Probe", &game);
        RegisterType<TreeTestGame::Silent, IReference, INode>("Game.AI.Silent", &game);
        Utility::Assembly::RefreshAssemblies();
        return true;
    }();
    (void)done;
}

// Exposes a composite's evaluation over children whose status is set by hand.
template <class Composite>
class Bench : public Composite {
public:
    // The vector gets its final size here and must not grow later: AddNode is handed pointers into
    // it, and a reallocation would leave them dangling.
    explicit Bench(const std::vector<S>& statuses) : mChildren(statuses.size()) {
        // The base depends on the template parameter, so inherited members are found only through
        // this->.
        this->Init(nullptr, nullptr);
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            mChildren[i].Init(nullptr, nullptr);
            mChildren[i].SetRunningStatus(statuses[i]);
            this->AddNode(&mChildren[i]);
        }
    }
    // Goes straight to the evaluation instead of through Execute, so the children keep the
    // statuses the constructor gave them.
    S Check() { return this->CheckRunningStatus(); }

private:
    std::vector<LogAction> mChildren;
};

struct StatusRow {
    std::vector<S> children;
    S expected;
};

// Builds a fresh node for each row, so no status carries over. The trace spells out the row, for
// example "Selector Failure Break Suspended" for {F, B, W}, which tells a failing row from its
// neighbours.
template <class Composite>
void CheckTable(const char* name, const std::vector<StatusRow>& rows) {
    for (const auto& row : rows) {
        std::string trace = name;
        for (S s : row.children) trace += " " + std::string(EnumName(s));
        SCOPED_TRACE(trace);
        Bench<Composite> node(row.children);
        // Compared by name so that a mismatch prints words instead of enum values.
        EXPECT_EQ(EnumName(node.Check()), EnumName(row.expected));
    }
}

const S I = S::Initialization, R = S::Running, W = S::Suspended, OK = S::Success, F = S::Failure, B = S::Break;

TEST(BehaviourTreeNodeTest, CompositeStatusTables) {
    // Children are scanned in order past Failure and Break, and the first other status decides,
    // with Initialization read as Running. In {F, I, OK} the second child therefore gives Running
    // before the success is seen. If the scan runs out the result is Failure, except that no
    // children at all give Success.
    CheckTable<Selector>("Selector", {{{}, OK},
                                      {{I}, R},
                                      {{R}, R},
                                      {{W}, W},
                                      {{OK}, OK},
                                      {{F}, F},
                                      {{B}, F},
                                      {{F, B, W}, W},
                                      {{F, OK, R}, OK},
                                      {{B, F}, F},
                                      {{F, I, OK}, R}});
    // The mirror of the selector: the scan passes over Success and Break, and the first other
    // status decides. {OK, F, R} is Failure although a later child still runs, and {B} alone is
    // Success because nothing stopped the scan.
    CheckTable<Sequence>("Sequence", {{{}, OK},
                                      {{I}, R},
                                      {{R}, R},
                                      {{W}, W},
                                      {{OK}, OK},
                                      {{F}, F},
                                      {{B}, OK},
                                      {{OK, B, W}, W},
                                      {{OK, F, R}, F},
                                      {{B, OK}, OK},
                                      {{OK, I, F}, R}});
    // The order of children does not matter here, only which statuses occur. Running outranks
    // Suspended, Suspended outranks Failure, and Failure outranks Success. Initialization and
    // Break count as Running, so {B, OK} stays Running.
    CheckTable<ParallelAnd>("ParallelAnd", {{{}, OK},
                                            {{OK, OK}, OK},
                                            {{OK, F}, F},
                                            {{F, F}, F},
                                            {{OK, R}, R},
                                            {{I, OK}, R},
                                            {{OK, W}, W},
                                            {{W, W}, W},
                                            {{W, R}, R},
                                            {{F, W}, W},
                                            {{B, OK}, R}});
    // Needs agreement: all Success or all Failure finishes the node, while a mix such as {OK, F}
    // stays Running. A suspended child makes it Suspended unless another one is unfinished, as in
    // {W, I}.
    CheckTable<ParallelOr>("ParallelOr", {{{}, OK},
                                          {{OK, OK}, OK},
                                          {{F, F}, F},
                                          {{OK, F}, R},
                                          {{OK, R}, R},
                                          {{OK, W}, W},
                                          {{W, W}, W},
                                          {{W, I}, R},
                                          {{B, B}, R}});
    // Passes the child's status through untouched, so Initialization and Break survive here where
    // the other composites translate them. With two children the first one decides.
    CheckTable<Invariant>("Invariant",
                          {{{}, OK}, {{I}, I}, {{R}, R}, {{W}, W}, {{OK}, OK}, {{F}, F}, {{B}, B}, {{F, OK}, F}});
    // Swaps Success and Failure of the first child. Break becomes Success, as a Failure would, and
    // Initialization becomes Running.
    CheckTable<Inverter>("Inverter",
                         {{{}, OK}, {{I}, R}, {{R}, R}, {{W}, W}, {{OK}, F}, {{F}, OK}, {{B}, OK}, {{OK, F}, F}});
}

// A name's position in the table is also its expected numeric value, from Initialization at 0 to
// Break at 5, so reordering the enum fails here as well as renaming an entry.
TEST(BehaviourTreeNodeTest, StatusNames) {
    const std::vector<std::pair<S, const char*>> names = {{I, "Initialization"}, {R, "Running"},  {W, "Suspended"},
                                                          {OK, "Success"},       {F, "Failure"}, {B, "Break"}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(static_cast<int>(names[i].first), static_cast<int>(i));
        EXPECT_EQ(EnumName(names[i].first), names[i].second);
    }
}

// Adds the probe classes to the fixture and puts their static state back to a known start, since
// it would otherwise leak from one test into the next.
class BehaviourTreeIntegration : public Testing::TreeTest {
protected:
    void SetUp() override {
        Testing::TreeTest::SetUp();
        RegisterGameNodes();
        TreeTestGame::Probe::log.clear();
        TreeTestGame::Probe::outcome = S::Success;
    }
};

// Encodes the asset directly because the Config helper always supplies a record list. Zero and
// negative counts must behave alike: the tree object exists with its id and name, but has no root
// and refuses to play.
TEST_F(BehaviourTreeIntegration, ConfigurationWithoutNodesGivesNoRoot) {
    for (int count : {0, -1}) {
        auto* config = ReferencePool::Acquire<BehaviourTreeConfig>();
        mConfigs.push_back(config);
        config->Parse(Testing::EncodeAsset({{"root", 1}, {"count", count}}));
        BehaviourTree* tree = BehaviourTree::Create(4, "empty", config, {}, {});
        mTrees.push_back(tree);
        EXPECT_EQ(tree->RootNode(), nullptr);
        EXPECT_FALSE(tree->Play());
        EXPECT_EQ(tree->Status(), S::Initialization);
        EXPECT_EQ(tree->Id(), 4);
        EXPECT_EQ(tree->Name(), "empty");
    }
}

// No frame is stepped: nothing in this tree suspends, so Play returns with the tree already
// finished.
TEST_F(BehaviourTreeIntegration, SequenceOfLogActionsCompletesWithinPlay) {
    BehaviourTree* tree = Tree(1, {N(1, "Sequence", {2, 3}), N(2, "LogAction", {}, 0, "first"),
                                   N(3, "LogAction", {}, 0, "second")});
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Initialization 2:Initialization 3:Initialization");
    EXPECT_TRUE(tree->Play());
    EXPECT_EQ(tree->Status(), S::Success);
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Success 2:Success 3:Success");
    // The text comes from the node's own record, which shows that each node received its
    // configuration and not its sibling's.
    EXPECT_EQ(dynamic_cast<LogAction*>(FindNode(tree->RootNode(), 3))->Info(), "second");
    EXPECT_EQ(FindNode(tree->RootNode(), 2)->Parent(), tree->RootNode());
    // Played again from a reset.
    EXPECT_TRUE(tree->Play());
    EXPECT_EQ(tree->Status(), S::Success);
}

TEST_F(BehaviourTreeIntegration, OutcomesOfWholeTrees) {
    // The nodes string lists "id:Status" depth first, parent before children, as Statuses writes
    // it.
    struct Case {
        const char* name;
        int root;
        std::vector<nlohmann::json> records;
        S tree;
        std::string nodes;
    };
    // A child that was never reached stays at Initialization, as node 5 does behind the selector's
    // first success. Behind a Break node the later siblings read Break instead. The mixed
    // parallel-or shows that a tree can stay Running with no timer pending. In the last row both
    // parents list id 4, and it appears twice in the string because each reference builds its own
    // node; the inverter's branch fails and so the parallel-and does too.
    const std::vector<Case> cases = {
        {"all-failing selector", 1,
         {N(1, "Selector", {2, 4}), N(2, "Inverter", {3}), N(3, "LogAction"), N(4, "Inverter", {5}),
          N(5, "LogAction")},
         S::Failure, "1:Failure 2:Failure 3:Success 4:Failure 5:Success"},
        {"selector stops at the first success", 1,
         {N(1, "Selector", {2, 4, 5}), N(2, "Inverter", {3}), N(3, "LogAction"), N(4, "LogAction"),
          N(5, "LogAction")},
         S::Success, "1:Success 2:Failure 3:Success 4:Success 5:Initialization"},
        {"sequence stops at the first failure", 1,
         {N(1, "Sequence", {2, 4}), N(2, "Inverter", {3}), N(3, "LogAction"), N(4, "LogAction")},
         S::Failure, "1:Failure 2:Failure 3:Success 4:Initialization"},
        {"empty selector", 1, {N(1, "Selector")}, S::Success, "1:Success"},
        {"empty sequence", 1, {N(1, "Sequence")}, S::Success, "1:Success"},
        {"empty parallel and", 1, {N(1, "ParallelAnd")}, S::Success, "1:Success"},
        {"empty parallel or", 1, {N(1, "ParallelOr")}, S::Success, "1:Success"},
        {"empty invariant", 1, {N(1, "Invariant")}, S::Success, "1:Success"},
        {"empty inverter", 1, {N(1, "Inverter")}, S::Success, "1:Success"},
        {"inverter over break", 1, {N(1, "Inverter", {2}), N(2, "Break")}, S::Success, "1:Success 2:Break"},
        {"break under a sequence", 1, {N(1, "Sequence", {2, 3}), N(2, "Break"), N(3, "LogAction")}, S::Success,
         "1:Success 2:Break 3:Break"},
        {"break under a selector", 1, {N(1, "Selector", {2, 3}), N(2, "Break"), N(3, "LogAction")}, S::Failure,
         "1:Failure 2:Break 3:Break"},
        {"parallel or with mixed outcomes keeps running", 1,
         {N(1, "ParallelOr", {2, 3}), N(2, "LogAction"), N(3, "Inverter", {4}), N(4, "LogAction")}, S::Running,
         "1:Running 2:Success 3:Failure 4:Success"},
        {"one id under two parents gives two nodes", 1,
         {N(1, "ParallelAnd", {2, 3}), N(2, "Invariant", {4}), N(3, "Inverter", {4}), N(4, "LogAction")},
         S::Failure, "1:Failure 2:Success 4:Success 3:Failure 4:Success"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourTree* tree = Tree(c.root, c.records);
        // The return value says that the tree started, not that it succeeded: the failing trees
        // return true as well.
        EXPECT_TRUE(tree->Play());
        EXPECT_EQ(EnumName(tree->Status()), EnumName(c.tree));
        EXPECT_EQ(Statuses(tree->RootNode()), c.nodes);
    }
}

// Two statuses are in play: the waiting node is Suspended while its tree reports Running.
TEST_F(BehaviourTreeIntegration, LoneWaitResumesWhenItsTimeIsUp) {
    BehaviourTree* tree = Tree(1, {N(1, "Wait", {}, 100)});
    auto* wait = dynamic_cast<Wait*>(tree->RootNode());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->WaitTime(), 100.0f);
    EXPECT_TRUE(tree->Play());
    EXPECT_EQ(tree->Status(), S::Running);
    EXPECT_EQ(wait->RunningStatus(), S::Suspended);
    // Timer ids start at 0, and -1 stands for no timer, which is what the node holds again once
    // the wait is over.
    EXPECT_GE(wait->TimerId(), 0);
    // Play while running is refused and changes nothing.
    EXPECT_FALSE(tree->Play());
    // Three frames of 25 ms, one short of the time-out; the fourth reaches 100 ms and resumes the
    // node.
    RunTo(75);
    EXPECT_EQ(mTimers->Count(), 1);
    EXPECT_EQ(wait->RunningStatus(), S::Suspended);
    RunTo(100);
    EXPECT_EQ(wait->RunningStatus(), S::Success);
    EXPECT_EQ(tree->Status(), S::Success);
    EXPECT_EQ(wait->TimerId(), -1);
    // One further frame passes before the count is read, so the test does not ask for the timer to
    // be gone in the very frame that fires it.
    mDriver.Step();
    EXPECT_EQ(mTimers->Count(), 0);
}

// Lives at namespace scope because the callback is a plain function and can carry no state of its
// own. The test sets it to zero before use.
int gCompletions = 0;
void CountCompletion() { ++gCompletions; }

// The sequence takes over the Suspended status of its wait and leaves node 3 untouched. When the
// timer fires, the resume has to travel up to the sequence, which then runs node 3 and completes.
TEST_F(BehaviourTreeIntegration, SequenceResumedByItsWaitCompletes) {
    BehaviourTree* tree = Tree(1, {N(1, "Sequence", {2, 3}), N(2, "Wait", {}, 100), N(3, "LogAction")});
    gCompletions = 0;
    tree->RootNode()->AddRunningComplete(&CountCompletion);
    EXPECT_TRUE(tree->Play());
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Suspended 2:Suspended 3:Initialization");
    RunTo(75);
    EXPECT_EQ(tree->Status(), S::Running);
    RunTo(100);
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Success 2:Success 3:Success");
    EXPECT_EQ(tree->Status(), S::Success);
    EXPECT_EQ(gCompletions, 1);
    // Eight more frames after completion show that the callback does not fire a second time.
    RunTo(300);
    EXPECT_EQ(gCompletions, 1);
}

// The waits are due at 100 and 200 ms. If the first resume entered the second wait anew, that one
// would not end before 300 ms, so finishing at 200 shows it kept its original timer.
TEST_F(BehaviourTreeIntegration, ParallelAndWaitsForItsSlowestWait) {
    BehaviourTree* tree = Tree(1, {N(1, "ParallelAnd", {2, 3}), N(2, "Wait", {}, 100), N(3, "Wait", {}, 200)});
    EXPECT_TRUE(tree->Play());
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Suspended 2:Suspended 3:Suspended");
    RunTo(100);
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Suspended 2:Success 3:Suspended");
    // The resume did not restart the other wait.
    RunTo(175);
    EXPECT_EQ(tree->Status(), S::Running);
    RunTo(200);
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Success 2:Success 3:Success");
    EXPECT_EQ(tree->Status(), S::Success);
}

// One success is not enough: at 50 ms the children are Success and Suspended, which evaluates to
// Suspended, and the tree ends only when the second wait succeeds at 100 ms.
TEST_F(BehaviourTreeIntegration, ParallelOrOfWaitsSucceedsWhenAllDid) {
    BehaviourTree* tree = Tree(1, {N(1, "ParallelOr", {2, 3}), N(2, "Wait", {}, 50), N(3, "Wait", {}, 100)});
    EXPECT_TRUE(tree->Play());
    RunTo(50);
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Suspended 2:Success 3:Suspended");
    RunTo(100);
    EXPECT_EQ(tree->Status(), S::Success);
}

TEST_F(BehaviourTreeIntegration, ReenteredWaitHoldsOneTimer) {
    BehaviourTree* tree = Tree(1, {N(1, "Wait", {}, 100)});
    EXPECT_TRUE(tree->Play());
    RunTo(50);
    // Entering again at 50 ms must replace the timer due at 100 with one due at 150. The tree
    // still running at 125 shows the first timer no longer counts.
    tree->RootNode()->Execute();
    mDriver.Step();
    EXPECT_EQ(mTimers->Count(), 1);
    // The new time-out counts from the second entry.
    RunTo(125);
    EXPECT_EQ(tree->Status(), S::Running);
    RunTo(175);
    EXPECT_EQ(tree->Status(), S::Success);
}

// Stop gives the tree Failure but its nodes Break, including node 3, which had not run yet.
TEST_F(BehaviourTreeIntegration, StopBreaksEveryNodeAndPlayRunsAgain) {
    BehaviourTree* tree = Tree(1, {N(1, "Sequence", {2, 3}), N(2, "Wait", {}, 100), N(3, "LogAction")});
    EXPECT_TRUE(tree->Play());
    RunTo(50);
    tree->Stop();
    EXPECT_EQ(tree->Status(), S::Failure);
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Break 2:Break 3:Break");
    // Runs past 100 ms, when the stopped wait would have been due, to show that its timer can no
    // longer change a status.
    RunTo(200);
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Break 2:Break 3:Break");
    EXPECT_EQ(mTimers->Count(), 0);
    // Stop on a tree that is not running does nothing.
    tree->Stop();
    EXPECT_EQ(tree->Status(), S::Failure);

    // Playing again resets the nodes, so node 3 is back at Initialization. The new wait starts at
    // 200 ms and is due at 300.
    EXPECT_TRUE(tree->Play());
    EXPECT_EQ(Statuses(tree->RootNode()), "1:Suspended 2:Suspended 3:Initialization");
    RunTo(300);
    EXPECT_EQ(tree->Status(), S::Success);
}

// Init is logged while the tree is built, and the log is cleared so that the rest comes from Play.
// The disabled node 2 still gets its reset; it is enter, execute and exit that it skips, and the
// sequence moves on as if it had succeeded.
TEST_F(BehaviourTreeIntegration, DisabledNodesCountAsSuccessWithoutHooks) {
    BehaviourTree* tree = Tree(1, {N(1, "Sequence", {2, 3}), N(2, "Game.AI.Probe"), N(3, "Game.AI.Probe")});
    EXPECT_EQ(TreeTestGame::Probe::log, (std::vector<std::string>{"2:init", "3:init"}));
    FindNode(tree->RootNode(), 2)->SetEnable(false);
    TreeTestGame::Probe::log.clear();
    EXPECT_TRUE(tree->Play());
    EXPECT_EQ(tree->Status(), S::Success);
    EXPECT_EQ(TreeTestGame::Probe::log,
              (std::vector<std::string>{"2:reset", "3:reset", "3:enter", "3:execute", "3:exit"}));
}

TEST_F(BehaviourTreeIntegration, DisabledRootFinishesItsTree) {
    BehaviourTree* played = Tree(1, {N(1, "Wait", {}, 100)});
    played->RootNode()->SetEnable(false);
    EXPECT_TRUE(played->Play());
    EXPECT_EQ(played->Status(), S::Success);

    // Disabled while it waits: the resume ends it and the tree with it.
    BehaviourTree* waiting = Tree(1, {N(1, "Wait", {}, 100)});
    EXPECT_TRUE(waiting->Play());
    waiting->RootNode()->SetEnable(false);
    // The first tree finished without a frame, so the driver is still at zero and 100 ms covers
    // the whole wait.
    RunTo(100);
    EXPECT_EQ(waiting->RootNode()->RunningStatus(), S::Success);
    EXPECT_EQ(waiting->Status(), S::Success);
}

// Expects the destroy entry under id -1, since the node has already lost its id when that hook
// runs. The failure set on the probe reaches the tree unchanged through the invariant.
TEST_F(BehaviourTreeIntegration, GameNodeHooksRunInOrder) {
    BehaviourTree* tree = Tree(1, {N(1, "Invariant", {2}), N(2, "Game.AI.Probe")});
    TreeTestGame::Probe::outcome = S::Failure;
    EXPECT_TRUE(tree->Play());
    EXPECT_EQ(tree->Status(), S::Failure);
    ReferencePool::Release(tree);
    // The tree was released by hand to get its destroy entry into the log, so it must leave the
    // list or TearDown would release it again.
    mTrees.clear();
    EXPECT_EQ(TreeTestGame::Probe::log,
              (std::vector<std::string>{"2:init", "2:reset", "2:enter", "2:execute", "2:exit", "-1:destroy"}));
}

TEST_F(BehaviourTreeIntegration, NodeClassWithoutEvaluationRaisesWhenExecuted) {
    BehaviourTree* tree = Tree(1, {N(1, "Game.AI.Silent")});
    // Building the tree succeeds. The exception comes from the node's evaluation and passes
    // through Play to the caller.
    EXPECT_THROW(tree->Play(), NotImplementedException);
}

// The wait time is not checked when the tree is built; the error appears when Play enters the node
// and asks for a timer.
TEST_F(BehaviourTreeIntegration, NegativeWaitFailsAtEnter) {
    BehaviourTree* tree = Tree(1, {N(1, "Wait", {}, -1)});
    Framework::Testing::ExpectFrameworkError([&] { tree->Play(); }, "Create timer error.");
}

TEST_F(BehaviourTreeIntegration, WaitWithoutTimerModuleRaises) {
    // The tree can be built without a timer module, and the error comes with Play. TearDown calls
    // Shutdown once more, so a repeated call must be harmless.
    FrameworkManager::Shutdown();
    BehaviourTree* tree = Tree(1, {N(1, "Wait", {}, 10)});
    Framework::Testing::ExpectFrameworkError([&] { tree->Play(); }, "Wait node needs the timer manager.");
}

// Trees may outlive the timer module: a shutdown and a new module later,
// a tree is played again and released.
TEST_F(BehaviourTreeIntegration, WaitOutlivesAShutdownOfItsTimerModule) {
    BehaviourTree* replayed = Tree(1, {N(1, "Wait", {}, 100)});
    // Created directly and not through Tree, because the test releases it itself and TearDown must
    // not do so again.
    BehaviourTree* released = BehaviourTree::Create(0, "released", Config(1, {N(1, "Wait", {}, 100)}), {}, {});
    EXPECT_TRUE(replayed->Play());
    EXPECT_TRUE(released->Play());
    FrameworkManager::Shutdown();
    // The fixture's pointer belonged to the module that was just shut down, so it is replaced
    // before anything uses it.
    mTimers = FrameworkManager::CreateManager<ITimerManager>();
    ASSERT_NE(mTimers, nullptr);
    int othersFired = 0;
    // The new module's first ids are those the old timers had.
    for (int i = 0; i < 2; ++i) mTimers->CreateTimeout([&othersFired] { ++othersFired; }, 50);
    // Both trees still remember timer ids from the old module, which now belong to the two new
    // timers. Neither the release nor the stop may cancel those, so both must still fire.
    ReferencePool::Release(released);
    replayed->Stop();
    RunTo(50);
    EXPECT_EQ(othersFired, 2);
    // Played at 50 ms, so the wait of 100 ms ends at 150 on the new module.
    EXPECT_TRUE(replayed->Play());
    EXPECT_EQ(replayed->Status(), S::Running);
    RunTo(150);
    EXPECT_EQ(replayed->Status(), S::Success);
    mDriver.Step();
    EXPECT_EQ(mTimers->Count(), 0);
}

// Counts pooled nodes in use for these five classes only; a test relying on it must build its
// trees from them. Trees still held by the fixture are included, so the figure is meaningful only
// as a difference.
int NodesInUse() {
    int total = 0;
    for (const char* name : {"Sequence", "Selector", "LogAction", "Wait", "Inverter"})
        total += UsingCount(*Utility::Assembly::GetType(std::string("Framework.BehaviourTree.") + name));
    return total;
}

// Fifteen sequences each listing the next twice over a leaf: 65,535 nodes
// from 16 records, after the `extra` records.
std::vector<nlohmann::json> Doubling(std::vector<nlohmann::json> extra) {
    // Sequence id is built 2^(id-1) times, so the fifteen sequences give 32,767 nodes and leaf 16
    // another 32,768. Ids 1 to 16 are taken, and extra records need others, such as 100.
    for (int id = 1; id <= 15; ++id) extra.push_back(N(id, "Sequence", {id + 1, id + 1}));
    extra.push_back(N(16, "LogAction"));
    return extra;
}

TEST_F(BehaviourTreeIntegration, BadConfigurationsFailAndGiveNodesBack) {
    std::vector<nlohmann::json> chain;
    // 1,024 inverters over one log action: 1,025 levels, one past the cap.
    for (int id = 1; id <= 1025; ++id) chain.push_back(N(id, id == 1025 ? "LogAction" : "Inverter", {id + 1}));
    // The loop also gave the last record a child, 1026, which does not exist. Without clearing it,
    // the chain would refer to a missing id.
    chain.back()["childs"] = nlohmann::json::array();
    // Dropping record 1 and starting at id 2 leaves exactly 1,024 levels.
    std::vector<nlohmann::json> capped(chain.begin() + 1, chain.end());

    struct Case {
        const char* name;
        int root;
        std::vector<nlohmann::json> records;
        std::string error;  // empty: the error type alone is checked
        bool keyError;
    };
    // The failures strike at different points of the build. With children {2, 7}, node 2 is listed
    // ahead of the missing one; the cycle is reported for node 1, where the path returns to its
    // start. The last row reaches 65,537 nodes: the 65,535 of the doubling plus ids 100 and 101.
    const std::vector<Case> cases = {
        {"a missing root id", 9, {N(1, "Sequence")}, "", true},
        {"a missing child id", 1, {N(1, "Sequence", {2, 7}), N(2, "LogAction")}, "", true},
        {"an unknown node class", 1, {N(1, "Sequence", {2}), N(2, "Game.AI.Missing")}, "", false},
        {"a class that is not a node", 1, {N(1, "Sequence", {2}), N(2, "Framework.TimerInfo")},
         "Type 'Framework.TimerInfo' is not a behaviour tree node.", false},
        {"a node that is its own child", 1, {N(1, "Sequence", {2}), N(2, "Selector", {2})},
         "Behaviour tree node '2' is its own ancestor.", false},
        {"a two-node cycle", 1, {N(1, "Sequence", {2}), N(2, "Selector", {1})},
         "Behaviour tree node '1' is its own ancestor.", false},
        {"a tree deeper than the cap", 1, chain, "Behaviour tree is deeper than 1024 nodes.", false},
        {"shared children past the node cap", 100, Doubling({N(100, "Sequence", {1, 101}), N(101, "LogAction")}),
         "Behaviour tree has more than 65536 nodes.", false},
    };
    const int before = NodesInUse();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourTreeConfig* config = Config(c.root, c.records);
        const int treesBefore = UsingCount(TypeOf<BehaviourTree>());
        if (c.keyError) {
            EXPECT_THROW(BehaviourTree::Create(0, "bad", config, {}, {}), KeyNotFoundException);
        } else {
            const std::string what = Framework::Testing::MessageOf([&] { BehaviourTree::Create(0, "bad", config, {}, {}); });
            // Matters for the unknown class, whose message is not compared: this is what shows
            // that Create threw at all.
            EXPECT_NE(what, "no exception");
            if (!c.error.empty()) {
                EXPECT_EQ(what, c.error);
            }
        }
        // Nodes built before the error must be back in the pool, so each row has to return to the
        // same figure.
        EXPECT_EQ(NodesInUse(), before);
        EXPECT_EQ(UsingCount(TypeOf<BehaviourTree>()), treesBefore);
    }
    // At the caps themselves the trees build and run.
    BehaviourTree* deep = Tree(2, capped);
    EXPECT_TRUE(deep->Play());
    EXPECT_EQ(deep->Status(), S::Failure);  // 1,023 inverters over a success
    // Taken anew because the deep tree stays in use until TearDown and its 1,024 nodes would spoil
    // the earlier figure.
    const int beforeWide = NodesInUse();
    // One sequence above the doubling makes 65,536 nodes, exactly the cap.
    BehaviourTree* wide = Tree(100, Doubling({N(100, "Sequence", {1})}));
    EXPECT_EQ(NodesInUse(), beforeWide + 65536);
    EXPECT_TRUE(wide->Play());
    EXPECT_EQ(wide->Status(), S::Success);
}

TEST_F(BehaviourTreeIntegration, ReleasedTreeGivesEveryNodeBack) {
    const int before = NodesInUse();
    BehaviourTreeConfig* config = Config(1, {N(1, "Sequence", {2, 3}), N(2, "Wait", {}, 100), N(3, "LogAction")});
    // The owner is passed as a std::string because any_cast needs the exact stored type; a bare
    // literal would be held as a const char*.
    BehaviourTree* tree = BehaviourTree::Create(3, "released", config, std::string("owner"), 42);
    EXPECT_EQ(std::any_cast<std::string>(tree->Owner()), "owner");
    EXPECT_EQ(std::any_cast<int>(tree->Context()), 42);
    EXPECT_TRUE(tree->Play());
    EXPECT_EQ(NodesInUse(), before + 3);
    // Released while the wait is still pending, the case in which a timer could be left behind.
    ReferencePool::Release(tree);
    EXPECT_EQ(NodesInUse(), before);
    // The wait's timer went with it.
    mDriver.Step();
    EXPECT_EQ(mTimers->Count(), 0);
}

}  // namespace
}  // namespace Framework::BehaviourTree
