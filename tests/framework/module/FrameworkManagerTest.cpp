/*
 * Drives FrameworkManager through creating, ordering, ticking and shutting down modules, using
 * fake modules that write their steps to one shared journal. A test sets priorities and hooks on a
 * fake's static members, registers its type, lets the manager create it, and compares the journal
 * with the expected order. Types must be registered before they are created. Hooks, counters, the
 * journal and the manager's registry outlive a single test, so the fixture resets the first three
 * before each test and shuts the manager down after it.
 */
#include "framework/module/FrameworkManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/module/IEndOfFrameUpdateModule.h"
#include "framework/module/ILateUpdateModule.h"
#include "framework/module/IUpdateModule.h"
#include "framework/reference/ReferencePool.h"
#include "framework/base/Exceptions.h"
#include "framework/utility/Assembly.h"
#include "support/RecordingLogHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using Framework::Testing::MessageOf;

namespace Framework::KernelTest {

// All fakes append to this one list in call order, so a single comparison shows the order across
// modules. It is returned by reference so that tests can also clear it.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class IAlphaManager {
public:
    static constexpr std::string_view FullName = "Framework.KernelTest.IAlphaManager";
    virtual ~IAlphaManager() = default;
    virtual int InitCalls() const = 0;
};

// No class is registered under the derived name "Framework.KernelTest.MissingManager", so lookups
// of this interface fail.
class IMissingManager {
public:
    static constexpr std::string_view FullName = "Framework.KernelTest.IMissingManager";
    virtual ~IMissingManager() = default;
};

// The derived class name is registered for this one, but the class is not a FrameworkModule, so
// creation fails at a later check than for IMissingManager.
class INotModuleManager {
public:
    static constexpr std::string_view FullName = "Framework.KernelTest.INotModuleManager";
    virtual ~INotModuleManager() = default;
};

// Its name lies outside the "Framework." prefix, which GetManager refuses with a message of its
// own.
class IOutsideManager {
public:
    static constexpr std::string_view FullName = "Outside.IOutsideManager";
    virtual ~IOutsideManager() = default;
};

// A module whose behaviour each test sets through these hooks.
struct Hooks {
    // Priority writes no journal line, so this hook is how a test counts those calls or makes one
    // fail.
    std::function<void()> priority;
    std::function<void()> init;
    std::function<void()> update;
    std::function<void()> preShutdown;
    std::function<void()> shutdown;
};

// Each Tag makes a separate type with its own static members, so a test can set up a module before
// the manager has constructed it. The tag also names the module in the journal, as m0, m1 and so
// on.
template <int Tag>
class FakeModule : public FrameworkModule {
public:
    // Lower values come first in InitDone and in ticks, and last in shutdown.
    static inline int sPriority = 0;
    static inline Hooks sHooks;
    // Destruction does not lower this count, so it tells a newly made module from one that was
    // handed out again.
    static inline int sConstructed = 0;

    FakeModule() { ++sConstructed; }
    // The line shows when the object itself goes away, which is a separate step from Shutdown.
    ~FakeModule() override { Journal().push_back("destroy " + Name()); }
    int Priority() const override {
        if (sHooks.priority) sHooks.priority();
        return sPriority;
    }
    void Init() override {
        // The line is written before the hook runs, so an Init that throws still appears in the
        // journal. PreShutdown and Shutdown do the same.
        Journal().push_back("init " + Name());
        if (sHooks.init) sHooks.init();
    }
    void InitDone() override { Journal().push_back("initdone " + Name()); }
    void PreShutdown() override {
        Journal().push_back("pre " + Name());
        if (sHooks.preShutdown) sHooks.preShutdown();
    }
    void Shutdown() override {
        Journal().push_back("shutdown " + Name());
        if (sHooks.shutdown) sHooks.shutdown();
    }
    static std::string Name() { return "m" + std::to_string(Tag); }
};

// Tag 100 keeps its static members apart from those of the fakes numbered 0 to 4.
class AlphaManager : public FakeModule<100>, public IAlphaManager {
public:
    void Init() override {
        ++mInitCalls;
        FakeModule<100>::Init();
    }
    int InitCalls() const override { return mInitCalls; }

private:
    int mInitCalls = 0;
};

class NotModuleManager : public Object, public INotModuleManager {};

// The statics belong to FakeModule<Tag>, so setting FakeModule<2>::sHooks also steers
// UpdatingModule<2>. A plain FakeModule implements none of the three tick interfaces and gets no
// ticks.
template <int Tag>
class UpdatingModule : public FakeModule<Tag>, public IUpdateModule, public ILateUpdateModule,
                       public IEndOfFrameUpdateModule {
public:
    void Update(float elapse, float real, int frame) override {
        // std::to_string prints floats with six decimals, so 0.5 appears as "0.500000" in the
        // expected lines.
        Journal().push_back("update " + FakeModule<Tag>::Name() + " " + std::to_string(elapse) + " " +
                            std::to_string(real) + " " + std::to_string(frame));
        if (FakeModule<Tag>::sHooks.update) FakeModule<Tag>::sHooks.update();
    }
    void LateUpdate(float, float) override { Journal().push_back("late " + FakeModule<Tag>::Name()); }
    void EndOfFrameUpdate(float, float) override { Journal().push_back("end " + FakeModule<Tag>::Name()); }
};

class IScriptOnlyManager {
public:
    static constexpr std::string_view FullName = "Framework.KernelTest.IScriptOnlyManager";
    virtual ~IScriptOnlyManager() = default;
};
class ScriptOnlyManager : public FakeModule<4>, public IScriptOnlyManager {};

// The name comes from typeid, whose text depends on the compiler, so tests must take it from the
// Type rather than write it out. Tests call this again for types already registered, so a repeated
// registration has to be accepted.
template <class M>
const Type& Register() {
    return RegisterType<M, FrameworkModule>("Framework.KernelTest." + std::string(typeid(M).name()));
}

class FrameworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        RegisterType<AlphaManager, FrameworkModule, IAlphaManager>("Framework.KernelTest.AlphaManager");
        RegisterType<NotModuleManager, INotModuleManager>("Framework.KernelTest.NotModuleManager");
        // The previous test's TearDown wrote its shutdown lines after that test had ended, so they
        // are dropped here.
        Journal().clear();
        // Every tag in use needs a Reset here; otherwise its hooks, which often refer to a
        // finished test's locals, would carry over.
        Reset<0>();
        Reset<1>();
        Reset<2>();
        Reset<3>();
        Reset<4>();
        Reset<100>();
    }
    // The test body's locals are gone by now, so a preShutdown or shutdown hook left in place must
    // not refer to them.
    void TearDown() override { FrameworkManager::Shutdown(); }

    template <int Tag>
    static void Reset() {
        FakeModule<Tag>::sPriority = 0;
        FakeModule<Tag>::sHooks = {};
        FakeModule<Tag>::sConstructed = 0;
    }

    // The prefix "init" would also match "initdone" lines, so tests that want Init alone ask for
    // "init m".
    std::vector<std::string> JournalOf(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& line : Journal()) {
            if (line.starts_with(prefix)) out.push_back(line);
        }
        return out;
    }

    // As a member it is in place before SetUp and until after TearDown, so it also records what
    // the final shutdown logs.
    Testing::ScopedRecordingLog log;
};

using ::testing::ElementsAre;

TEST_F(FrameworkManagerTest, CreatesOnceAndFindsOnlyWhileRegistered) {
    // A registered type without an instance gives null, while a type that is not registered raises
    // an exception.
    EXPECT_EQ(FrameworkManager::GetManager<IAlphaManager>(), nullptr);
    IAlphaManager* first = FrameworkManager::CreateManager<IAlphaManager>();
    ASSERT_NE(first, nullptr);
    // The second request returns the existing module and does not run its Init again.
    EXPECT_EQ(FrameworkManager::CreateManager<IAlphaManager>(), first);
    EXPECT_EQ(first->InitCalls(), 1);
    EXPECT_EQ(FrameworkManager::GetManager<IAlphaManager>(), first);

    // This destroys the module, so the pointer in first must not be used from here on.
    FrameworkManager::Shutdown();
    EXPECT_EQ(FrameworkManager::GetManager<IAlphaManager>(), nullptr);
    EXPECT_FALSE(FrameworkManager::IsValid());
}

TEST_F(FrameworkManagerTest, MisuseRaisesWithItsMessage) {
    EXPECT_EQ(MessageOf([] { FrameworkManager::GetManager<IOutsideManager>(); }),
              "You must get a Framework module, but 'Outside.IOutsideManager' is not.");
    EXPECT_EQ(MessageOf([] { FrameworkManager::CreateManager<AlphaManager>(); }),
              "You must get module by interface, but 'Framework.KernelTest.AlphaManager' is not.");
    EXPECT_EQ(MessageOf([] { FrameworkManager::GetManager<AlphaManager>(); }),
              "You must get module by interface, but 'Framework.KernelTest.AlphaManager' is not.");
    EXPECT_EQ(MessageOf([] { FrameworkManager::CreateManager<IMissingManager>(); }),
              "Can not find Framework module type 'Framework.KernelTest.MissingManager'.");
    EXPECT_EQ(MessageOf([] { FrameworkManager::GetManager<IMissingManager>(); }),
              "Can not find Framework module type 'Framework.KernelTest.MissingManager'.");
    EXPECT_EQ(MessageOf([] { FrameworkManager::CreateManager<INotModuleManager>(); }),
              "type 'Framework.KernelTest.NotModuleManager' must be FrameworkModule");
}

// CreateManager finds the class in the added assembly, but GetManager for the same interface
// throws even though the module now exists.
TEST_F(FrameworkManagerTest, GetManagerSearchesOnlyTheCoreModule) {
    Assembly& script = TypeRegistry::Instance().CreateAssembly("KernelTest.Script");
    RegisterType<ScriptOnlyManager, FrameworkModule, IScriptOnlyManager>("Framework.KernelTest.ScriptOnlyManager",
                                                                          &script);
    Utility::Assembly::RefreshAssemblies();
    ASSERT_NE(FrameworkManager::CreateManager<IScriptOnlyManager>(), nullptr);
    EXPECT_THROW(FrameworkManager::GetManager<IScriptOnlyManager>(), FrameworkException);
}

TEST_F(FrameworkManagerTest, KeepsPriorityOrderByInsertionAndResort) {
    FakeModule<0>::sPriority = 0;
    FakeModule<1>::sPriority = -10;
    FakeModule<2>::sPriority = -11;
    FakeModule<3>::sPriority = 1;
    FakeModule<4>::sPriority = -9;
    // Priorities arrive as 0, -10, -11 and 1, so the second and third modules go to the front and
    // the fourth to the end.
    FrameworkManager::CreateManager(Register<FakeModule<0>>());
    FrameworkManager::CreateManager(Register<FakeModule<1>>());
    FrameworkManager::CreateManager(Register<FakeModule<2>>());
    FrameworkManager::CreateManager(Register<FakeModule<3>>());
    FrameworkManager::InitDone();
    EXPECT_THAT(JournalOf("initdone"), ElementsAre("initdone m2", "initdone m1", "initdone m0", "initdone m3"));
    EXPECT_TRUE(FrameworkManager::IsValid());

    Journal().clear();
    // Priority -9 falls between -10 and 0, so this module has to be placed in the middle of the
    // list.
    FrameworkManager::CreateManager(Register<FakeModule<4>>());
    FrameworkManager::InitDone();
    EXPECT_THAT(JournalOf("initdone"),
                ElementsAre("initdone m2", "initdone m1", "initdone m4", "initdone m0", "initdone m3"));
}

TEST_F(FrameworkManagerTest, ModuleWhoseInitThrowsIsNotRegistered) {
    const Type& type = Register<FakeModule<0>>();
    // The hook holds this by reference, so the same hook fails the first creation and lets the
    // second succeed.
    bool fail = true;
    FakeModule<0>::sHooks.init = [&] {
        // Not yet findable during its own Init.
        EXPECT_EQ(FrameworkManager::GetManager(type), nullptr);
        if (fail) throw std::runtime_error("init failed");
    };
    EXPECT_THROW(FrameworkManager::CreateManager(type), std::runtime_error);
    EXPECT_EQ(FrameworkManager::GetManager(type), nullptr);

    fail = false;
    FrameworkModule* module = FrameworkManager::CreateManager(type);
    EXPECT_NE(module, nullptr);
    // The module whose Init failed was thrown away and a new one was constructed, hence two.
    EXPECT_EQ(FakeModule<0>::sConstructed, 2);
    EXPECT_EQ(FrameworkManager::GetManager(type), module);
}

TEST_F(FrameworkManagerTest, AModuleAskingForItselfInItsInitGetsTheOneBeingMade) {
    const Type& type = Register<UpdatingModule<0>>();
    FrameworkModule* inner = nullptr;
    // CreateManager returns the module still in its Init, whereas GetManager gives null at that
    // stage.
    UpdatingModule<0>::sHooks.init = [&] { inner = FrameworkManager::CreateManager(type); };
    FrameworkModule* module = FrameworkManager::CreateManager(type);

    EXPECT_EQ(inner, module);
    EXPECT_EQ(UpdatingModule<0>::sConstructed, 1);
    EXPECT_EQ(FrameworkManager::GetManager(type), module);
    FrameworkManager::InitDone();
    // One line for each step shows that the nested request did not enter the module twice, neither
    // in the main list nor among those that get updates.
    FrameworkManager::Update(0.5f, 0.5f, 1);
    EXPECT_THAT(JournalOf("initdone"), ElementsAre("initdone m0"));
    EXPECT_THAT(JournalOf("update"), ElementsAre("update m0 0.500000 0.500000 1"));
}

TEST_F(FrameworkManagerTest, ModulesCreatingEachOtherInTheirInitRaiseNamingTheCycle) {
    const Type& first = Register<FakeModule<0>>();
    const Type& second = Register<FakeModule<1>>();
    // Creating the first runs its Init, which creates the second, whose Init asks for the first
    // again. Unlike a module asking for itself, this raises, and the message lists the path first
    // -> second -> first.
    FakeModule<0>::sHooks.init = [&] { FrameworkManager::CreateManager(second); };
    FakeModule<1>::sHooks.init = [&] { FrameworkManager::CreateManager(first); };
    try {
        FrameworkManager::CreateManager(first);
        ADD_FAILURE() << "no exception";
    } catch (const FrameworkException& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(first.FullName() + " -> " + second.FullName() + " -> " + first.FullName()),
                  std::string::npos)
            << message;
    }
    // The exception passes through both Inits, so neither module is registered.
    EXPECT_EQ(FrameworkManager::GetManager(first), nullptr);
    EXPECT_EQ(FrameworkManager::GetManager(second), nullptr);
    EXPECT_EQ(FakeModule<0>::sConstructed, 1);
    EXPECT_EQ(FakeModule<1>::sConstructed, 1);

    FakeModule<1>::sHooks.init = {};
    // The first module's hook is still set and creates the second, which now asks for nothing, so
    // both end up registered.
    EXPECT_NE(FrameworkManager::CreateManager(first), nullptr);
    EXPECT_NE(FrameworkManager::GetManager(second), nullptr);
}

// The new module's priority is asked while it is placed among the others;
// whichever of those calls throws, the module leaves nothing behind but the
// shutdown that undoes its Init, and the registry keeps its order.
TEST_F(FrameworkManagerTest, ACreationThatFailsAfterInitLeavesNothingOfTheModule) {
    FakeModule<0>::sPriority = 0;
    FakeModule<1>::sPriority = 5;
    FakeModule<2>::sPriority = 3;  // between the two: placed by a re-sort
    const Type& failing = Register<UpdatingModule<2>>();
    // Each round lets one more Priority call succeed before the failure, until creation finishes
    // without reaching it. This covers every such call without the test knowing how many there
    // are.
    for (int callsBeforeFailure = 0;; ++callsBeforeFailure) {
        SCOPED_TRACE(callsBeforeFailure);
        // Each round starts from an empty registry. The journal is cleared only after the two
        // others are created, so that it holds nothing but what the failing creation and the later
        // steps add.
        FrameworkManager::Shutdown();
        FrameworkManager::CreateManager(Register<UpdatingModule<0>>());
        FrameworkManager::CreateManager(Register<UpdatingModule<1>>());
        Journal().clear();

        int callsLeft = callsBeforeFailure;
        FakeModule<2>::sHooks.priority = [&] {
            // With callsLeft at 2, two calls pass and the third throws. After that the value is
            // negative, so later calls pass again.
            if (callsLeft-- == 0) throw std::runtime_error("priority failed");
        };
        bool created = true;
        try {
            FrameworkManager::CreateManager(failing);
        } catch (const std::runtime_error&) {
            created = false;
        }
        // The hook refers to callsLeft, which ends with this round, and it must not fail in the
        // steps that follow.
        FakeModule<2>::sHooks.priority = nullptr;
        FrameworkManager::InitDone();
        FrameworkManager::Update(0, 0, 0);
        if (created) {
            // Priorities 0, 3 and 5 put m2 between m0 and m1.
            EXPECT_THAT(JournalOf("initdone"), ElementsAre("initdone m0", "initdone m2", "initdone m1"));
            EXPECT_EQ(JournalOf("update").size(), 3u);
            break;
        }
        EXPECT_EQ(FrameworkManager::GetManager(failing), nullptr);
        EXPECT_THAT(JournalOf("initdone"), ElementsAre("initdone m0", "initdone m1"));
        EXPECT_THAT(JournalOf("update"), ElementsAre("update m0 0.000000 0.000000 0", "update m1 0.000000 0.000000 0"));
        // Init had already run, so the failed creation is undone in full: one PreShutdown, one
        // Shutdown and one destruction, for m2 alone.
        EXPECT_THAT(JournalOf("init m"), ElementsAre("init m2"));
        EXPECT_THAT(JournalOf("pre"), ElementsAre("pre m2"));
        EXPECT_THAT(JournalOf("shutdown"), ElementsAre("shutdown m2"));
        EXPECT_THAT(JournalOf("destroy"), ElementsAre("destroy m2"));
    }
}

TEST_F(FrameworkManagerTest, UpdateExceptionSkipsLaterModulesAndTheEventForThatFrameOnly) {
    FrameworkManager::CreateManager(Register<UpdatingModule<0>>());
    FrameworkManager::CreateManager(Register<UpdatingModule<1>>());
    FrameworkManager::CreateManager(Register<UpdatingModule<2>>());
    int events = 0;
    auto subscription = FrameworkManager::UpdateEvent().Subscribe([&](float, float) { ++events; });
    bool fail = true;
    FakeModule<1>::sHooks.update = [&] {
        // std::exchange returns true once and leaves false behind, so only the first tick fails.
        if (std::exchange(fail, false)) throw std::runtime_error("tick failed");
    };

    // m1 throws, so m2 is not updated and the event, which is raised after the modules, is not
    // raised. The exception reaches the caller of Update.
    EXPECT_THROW(FrameworkManager::Update(0.5f, 1.0f, 7), std::runtime_error);
    EXPECT_THAT(JournalOf("update"), ElementsAre("update m0 0.500000 1.000000 7", "update m1 0.500000 1.000000 7"));
    EXPECT_EQ(events, 0);

    Journal().clear();
    // The failure leaves nothing behind: in the next frame all three modules and the event run.
    FrameworkManager::Update(0.5f, 1.0f, 8);
    EXPECT_EQ(JournalOf("update").size(), 3u);
    EXPECT_EQ(events, 1);
}

TEST_F(FrameworkManagerTest, ModuleCreatedDuringATickFailsThatTick) {
    FrameworkManager::CreateManager(Register<UpdatingModule<0>>());
    const Type& late = Register<UpdatingModule<1>>();
    // Creating an updating module here changes the list that the running tick is walking through.
    FakeModule<0>::sHooks.update = [&] { FrameworkManager::CreateManager(late); };
    try {
        FrameworkManager::Update(0, 0, 0);
        FAIL() << "no exception";
    } catch (const InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), kCollectionModifiedMessage);
    }
    // Only the tick fails; the module created during it stays registered.
    EXPECT_NE(FrameworkManager::GetManager(late), nullptr);
}

TEST_F(FrameworkManagerTest, TicksReachTheirRolesAndEvents) {
    FrameworkManager::CreateManager(Register<UpdatingModule<0>>());
    // This module has no tick interface, so the journal is expected to show m0 alone.
    FrameworkManager::CreateManager(Register<FakeModule<1>>());
    std::vector<std::string> events;
    auto late = FrameworkManager::LateUpdateEvent().Subscribe([&](float, float) { events.push_back("late"); });
    auto fixed = FrameworkManager::FixedUpdateEvent().Subscribe([&](float e, float r) {
        events.push_back("fixed " + std::to_string(e) + " " + std::to_string(r));
    });
    auto unused = FrameworkManager::ReleaseUnusedEvent().Subscribe([&] { events.push_back("unused"); });

    FrameworkManager::LateUpdate(0, 0);
    // Two different values show that elapsed and real time reach the subscriber in the right
    // order.
    FrameworkManager::FixedUpdate(0.25f, 0.5f);
    FrameworkManager::EndOfFrameUpdate(0, 0);
    FrameworkManager::ReleaseUnused();
    EXPECT_THAT(JournalOf("late"), ElementsAre("late m0"));
    EXPECT_THAT(JournalOf("end"), ElementsAre("end m0"));
    EXPECT_THAT(events, ElementsAre("late", "fixed 0.250000 0.500000", "unused"));
}

TEST_F(FrameworkManagerTest, ShutdownRunsEveryStepInReverseOrderDespiteFailures) {
    // Priorities 5, -5 and 0 give the running order m1, m2, m0, so shutdown must go m0, m2, m1.
    FakeModule<0>::sPriority = 5;
    FakeModule<1>::sPriority = -5;
    FakeModule<2>::sPriority = 0;
    FakeModule<2>::sHooks.preShutdown = [] { throw std::runtime_error("pre failed"); };
    FakeModule<2>::sHooks.shutdown = [] { throw std::runtime_error("shutdown failed"); };
    FrameworkManager::CreateManager(Register<FakeModule<0>>());
    FrameworkManager::CreateManager(Register<FakeModule<1>>());
    FrameworkManager::CreateManager(Register<FakeModule<2>>());
    FrameworkManager::InitDone();

    int updates = 0;
    FrameworkManager::UpdateEvent().Add([&](float, float) { ++updates; });
    FrameworkManager::PreShutdownEvent().Add([] { Journal().push_back("event pre 1"); });
    // The subscriber after this one must still run, and the exception must end up in the log.
    FrameworkManager::PreShutdownEvent().Add([] { throw std::runtime_error("subscriber failed"); });
    FrameworkManager::PreShutdownEvent().Add([] { Journal().push_back("event pre 3"); });
    FrameworkManager::PostShutdownEvent().Add([] {
        // The count is read when the event is raised, so the expected 0 shows that the reference
        // pool has been emptied before that.
        Journal().push_back("event post pool " + std::to_string(ReferencePool::Count()));
    });
    Journal().clear();

    FrameworkManager::Shutdown();
    // Shutdown goes in phases: all modules finish PreShutdown before the first Shutdown, and all
    // finish Shutdown before the first is destroyed. A module can therefore still reach the others
    // while it shuts down.
    EXPECT_THAT(Journal(), ElementsAre("event pre 1", "event pre 3", "pre m0", "pre m2", "pre m1", "shutdown m0",
                                       "shutdown m2", "shutdown m1", "destroy m0", "destroy m2", "destroy m1",
                                       "event post pool 0"));
    // Failures are logged in the order they happen instead of being thrown to the caller, so one
    // failing step does not stop the rest.
    EXPECT_THAT(log.Sink().Exceptions(), ElementsAre("subscriber failed", "pre failed", "shutdown failed"));
    EXPECT_TRUE(FrameworkManager::PreShutdownEvent().Empty());
    EXPECT_TRUE(FrameworkManager::PostShutdownEvent().Empty());
    // Shutdown also dropped the UpdateEvent subscribers, so this call leaves updates at 0.
    FrameworkManager::Update(0, 0, 0);
    EXPECT_EQ(updates, 0);

    // The registry can be populated again after a shutdown.
    Journal().clear();
    // The old hooks would make this new module fail again when TearDown shuts it down.
    FakeModule<2>::sHooks = {};
    FrameworkManager::CreateManager(Register<FakeModule<2>>());
    EXPECT_THAT(Journal(), ElementsAre("init m2"));
}

TEST(FrameworkManagerNameTest, DerivesTheImplementingClassName) {
    EXPECT_EQ(FrameworkManager::ModuleTypeName("Framework.ITimerManager"), "Framework.TimerManager");
    EXPECT_EQ(FrameworkManager::ModuleTypeName("Framework.Event.IEventManager"), "Framework.Event.EventManager");
}

}  // namespace Framework::KernelTest
