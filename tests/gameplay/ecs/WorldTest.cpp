/*
 * Tests World with small component classes that are registered once per process, in two modules. A
 * world takes a set of module names and numbers the component classes it finds there from 0, in
 * registration order, and many checks rely on those numbers. Adding a component puts it in the
 * dense lists of its class and its id in the entity's type list; removing a component or
 * destroying the entity undoes both, and tags go back to a pool. Further tests cover systems,
 * ClearAll, the debug hooks and the limit of the ids, and the last one compares random operations
 * with a simple model.
 */
#include "gameplay/ecs/World.h"

#include "framework/base/Exceptions.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/ecs/ComponentArray.h"
#include "gameplay/ecs/Debug.h"
#include "gameplay/ecs/IComponentBase.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace EcsTestGame {

using Corvel::ECS::IComponentBase;
using Corvel::ECS::ITagComponentBase;

struct Position : IComponentBase {
    float x = 0, y = 0;
};
struct Velocity : IComponentBase {
    float dx = 0;
};
// The counter has no meaning of its own; it shows whether a tag taken from the pool still holds
// its former contents.
struct Selected : ITagComponentBase {
    int marks = 0;
};
// Counts its destructions.
struct Tracked : IComponentBase {
    // Shared by all objects of the class and never reset by it, so a test sets it to 0 before it
    // counts.
    static inline int destroyed = 0;
    int value = 0;
    ~Tracked() { ++destroyed; }
};
// Both markers, tag first: the first decides.
struct Both : ITagComponentBase, IComponentBase {};
// A marker through its base class.
struct Base : IComponentBase {};
struct Derived : Base {};
// No marker at all.
struct Plain {};

// Lives in the second module, so the fixture's world, which names only the first, doesn't know it.
struct OtherModule : IComponentBase {};

}  // namespace EcsTestGame

namespace Corvel::ECS {
namespace {

using namespace EcsTestGame;
using Framework::Testing::MessageOf;

// Two test modules: the first holds the main classes in a known order, the
// second one class; the name filter keeps them apart from every other
// module of the process.
void RegisterTestModules() {
    // Each fixture object calls this function, while the type registry is shared by the process;
    // the static initializer makes the registration run once.
    static const bool done = [] {
        Framework::RegisterGameplayTypes();
        auto& registry = Framework::TypeRegistry::Instance();
        auto& game = registry.CreateAssembly("EcsTest.Game");
        // The order of these lines sets the ids: Position 0, Selected 1, Both 2, Base 3, Derived
        // 4, Velocity 5, Tracked 6, and 7 is the next one free. Moving or adding a component class
        // here changes numbers that the tests spell out.
        RegisterComponentClass<Position, IComponentBase>("Game.Position", &game);
        // Stands between two component classes on purpose of the numbering: without a marker it
        // takes no id, and Selected still gets 1.
        Framework::RegisterType<Plain>("Game.Plain", &game);
        RegisterComponentClass<Selected, ITagComponentBase>("Game.Selected", &game);
        RegisterComponentClass<Both, ITagComponentBase, IComponentBase>("Game.Both", &game);
        RegisterComponentClass<Base, IComponentBase>("Game.Base", &game);
        RegisterComponentClass<Derived, Base>("Game.Derived", &game);
        RegisterComponentClass<Velocity, IComponentBase>("Game.Velocity", &game);
        RegisterComponentClass<Tracked, IComponentBase>("Game.Tracked", &game);
        auto& other = registry.CreateAssembly("EcsTest.Other");
        RegisterComponentClass<OtherModule, IComponentBase>("Game.OtherModule", &other);
        return true;
    }();
    (void)done;
}

// Registers before the world member is made.
struct TestModules {
    TestModules() { RegisterTestModules(); }
};

// C++ constructs base classes before members, so the TestModules base has registered the classes
// by the time world's initializer looks for them. Registering in SetUp would come too late.
class WorldTest : public ::testing::Test, private TestModules {
protected:
    World world{std::set<std::string>{"EcsTest.Game"}};
};

TEST_F(WorldTest, RegistrationFollowsModuleAndDeclarationOrder) {
    ComponentManager& components = world.Components();
    EXPECT_EQ(components.GetComponentType<Position>(), 0);
    EXPECT_EQ(components.GetComponentType<Selected>(), 1);
    EXPECT_EQ(components.GetComponentType<Both>(), 2);
    EXPECT_EQ(components.GetComponentType<Base>(), 3);
    EXPECT_EQ(components.GetComponentType<Derived>(), 4);
    EXPECT_EQ(components.GetComponentType<Velocity>(), 5);
    // The first marker decides: Both is a tag, Derived an ordinary component.
    EXPECT_TRUE(components.Array<Both>().UsesPool());
    EXPECT_FALSE(components.Array<Derived>().UsesPool());
    EXPECT_TRUE(components.Array<Selected>().UsesPool());
    // Plain is in the right module but has no marker, and OtherModule has a marker but is in the
    // other module. Both count as unknown here.
    EXPECT_THROW(components.GetComponentType<Plain>(), Framework::KeyNotFoundException);
    EXPECT_THROW(components.GetComponentType<OtherModule>(), Framework::KeyNotFoundException);

    World both(std::set<std::string>{"EcsTest.Other", "EcsTest.Game"});
    // Load order, not the order of the names.
    EXPECT_EQ(both.Components().GetComponentType<Position>(), 0);
    // The seven classes of EcsTest.Game take 0 to 6, so this one gets 7. In the world below, which
    // has its module alone, it gets 0: ids are counted per world.
    EXPECT_EQ(both.Components().GetComponentType<OtherModule>(), 7);
    World other(std::set<std::string>{"EcsTest.Other"});
    EXPECT_EQ(other.Components().GetComponentType<OtherModule>(), 0);
}

TEST_F(WorldTest, RegisteringAgainGivesANewIdAndArray) {
    const std::int64_t e = world.CreateEntity();
    Position* old = world.AddComponent(e, std::make_unique<Position>());
    // The pointer is used after the second registration, so the manager has to keep the replaced
    // array alive.
    IComponentArray* oldArray = &world.Components().Array<Position>();
    world.RegisterComponent<Position>();
    EXPECT_EQ(world.Components().GetComponentType<Position>(), 7);
    EXPECT_NE(&world.Components().Array<Position>(), oldArray);
    // Lookup by class goes to the new array, which is empty, although the entity still lists the
    // old id 0.
    EXPECT_EQ(world.GetComponent<Position>(e), nullptr);
    // The old id still names the old array: destroying the entity empties it.
    EXPECT_EQ(oldArray->GetData(e), old);
    // Destruction follows the ids in the entity's type list, here 0, and so reaches the old array,
    // which lookup by class no longer finds.
    world.DestroyEntity(e);
    EXPECT_EQ(oldArray->GetData(e), nullptr);
}

TEST_F(WorldTest, EdgeCases) {
    // Ids 1, 2, then 3 after destroying 1.
    EXPECT_EQ(world.CreateEntity(), 1);
    EXPECT_EQ(world.CreateEntity(), 2);
    world.DestroyEntity(1);
    // Ids are not reused: 1 is free again, yet the next entity gets 3. A stale id therefore can't
    // come to mean another entity.
    EXPECT_EQ(world.CreateEntity(), 3);
    EXPECT_EQ(world.GetEntityCount(), 2);
    EXPECT_FALSE(world.IsEntityAlive(1));
    EXPECT_TRUE(world.IsEntityAlive(3));
    EXPECT_THROW(world.DestroyEntity(1), Framework::KeyNotFoundException);

    // A fresh world counts from 1 again, so the three entities below have the ids 1, 2 and 3.
    World w(std::set<std::string>{"EcsTest.Game"});
    std::vector<std::int64_t> ids = {w.CreateEntity(), w.CreateEntity(), w.CreateEntity()};
    std::vector<Position*> stored;
    for (std::int64_t id : ids) {
        auto p = std::make_unique<Position>();
        p->x = static_cast<float>(id);
        // Ownership passes to the world; the raw pointers kept here serve to check that the
        // objects keep their addresses.
        stored.push_back(w.AddComponent(id, std::move(p)));
    }
    // Swap-removal: the last entry fills the hole.
    w.RemoveComponent<Position>(1);
    // The list was {1, 2, 3}. Removing 1 frees index 0, the last entry 3 moves there and the list
    // shrinks to {3, 2}. Order isn't kept, so code must not depend on it.
    EXPECT_EQ(w.GetEntities<Position>().Items(), (std::vector<std::int64_t>{3, 2}));
    ASSERT_EQ(w.GetComponents<Position>().Count(), 2);
    EXPECT_EQ(w.GetComponents<Position>()[0].get(), stored[2]);
    // Entity 2 was neither removed nor last, so it stays at index 1 with its component stored[1].
    EXPECT_EQ(w.GetComponents<Position>()[1].get(), stored[1]);
    // The moved component stayed where it was in memory.
    EXPECT_EQ(w.GetComponent<Position>(3), stored[2]);
    EXPECT_EQ(w.GetComponent<Position>(3)->x, 3.0f);
    // None for an entity without the class, without failing.
    EXPECT_EQ(w.GetComponent<Position>(1), nullptr);
    EXPECT_FALSE(w.HasComponent<Position>(1));
    EXPECT_EQ(w.GetComponent(3, Framework::TypeOf<Position>()), stored[2]);

    // The only component of a class removed: all three collections empty.
    const std::int64_t lone = w.CreateEntity();
    w.AddComponent(lone, std::make_unique<Velocity>());
    // The removed entry is also the last one, so nothing is left to fill its place.
    w.RemoveComponent<Velocity>(lone);
    EXPECT_EQ(w.GetComponents<Velocity>().Count(), 0);
    EXPECT_EQ(w.GetEntities<Velocity>().Count(), 0);
    EXPECT_EQ(w.Components().Array<Velocity>().EntityToIndex().Count(), 0);
    EXPECT_TRUE(w.Entities().ComponentTypes(lone).empty());
}

TEST_F(WorldTest, TagComponentsComeBackFromTheirPoolUnreset) {
    const std::int64_t a = world.CreateEntity(), b = world.CreateEntity();
    Selected* tag = world.AddTagComponent<Selected>(a);
    tag->marks = 7;
    // The entity already has the tag, so the call returns that one and takes nothing from the
    // pool.
    EXPECT_EQ(world.TryAddTagComponent<Selected>(a), tag);
    world.RemoveComponent<Selected>(a);
    Selected* reused = world.TryAddTagComponent<Selected>(b);
    EXPECT_EQ(reused, tag);
    // Whoever takes a tag must set its fields, since the 7 written for entity a now appears on
    // entity b.
    EXPECT_EQ(reused->marks, 7);
    // Destroying the entity puts it back again.
    world.DestroyEntity(b);
    EXPECT_EQ(world.AddTagComponent<Selected>(a), tag);

    // A class without a pool is refused, and nothing changed.
    EXPECT_EQ(MessageOf([&] { world.AddTagComponent<Position>(a); }),
              "Component class 'Game.Position' was registered without pooling.");
    // The one id left is 1, Selected. Position's id 0 is absent, so the refusal came before the
    // type list was touched.
    EXPECT_EQ(world.Entities().ComponentTypes(a), (ComponentTypeList{1}));
}

TEST_F(WorldTest, DoubleAddReplacesAndLeavesOneNoOpRemoval) {
    const std::int64_t e = world.CreateEntity();
    Tracked::destroyed = 0;
    world.AddComponent(e, std::make_unique<Tracked>());
    auto second = std::make_unique<Tracked>();
    second->value = 2;
    // The second add destroys the first object and keeps a single entry in the dense lists, but it
    // enters the class id in the type list again.
    Tracked* kept = world.AddComponent(e, std::move(second));
    EXPECT_EQ(Tracked::destroyed, 1);
    EXPECT_EQ(world.GetComponent<Tracked>(e), kept);
    EXPECT_EQ(world.GetComponents<Tracked>().Count(), 1);
    const std::int16_t id = world.Components().GetComponentType<Tracked>();
    EXPECT_EQ(world.Entities().ComponentTypes(e), (ComponentTypeList{id, id}));
    // Takes away the component and one of the two ids. The other id stays behind with no
    // component, and it takes one more removal to clear it.
    world.RemoveComponent<Tracked>(e);
    EXPECT_EQ(Tracked::destroyed, 2);
    EXPECT_EQ(world.Entities().ComponentTypes(e), (ComponentTypeList{id}));
    world.RemoveComponent<Tracked>(e);  // the no-op
    EXPECT_TRUE(world.Entities().ComponentTypes(e).empty());
    // The class can be added afresh: value is 0, not the 2 of the replaced component.
    EXPECT_EQ(world.TryAddComponent<Tracked>(e)->value, 0);
}

TEST_F(WorldTest, WalkingWhileTheClassChangesRaises) {
    // Several entries are needed, because the change is noticed when the walk moves on after the
    // first pass through the loop body.
    for (int i = 0; i < 3; ++i) world.AddComponent(world.CreateEntity(), std::make_unique<Position>());
    const std::int64_t extra = world.CreateEntity();
    auto walkAndAdd = [&] {
        for (auto& position : world.GetComponents<Position>()) {
            (void)position;
            world.AddComponent(extra, std::make_unique<Position>());
        }
    };
    EXPECT_EQ(MessageOf<Framework::InvalidOperationException>(walkAndAdd), Framework::kCollectionModifiedMessage);
    auto walkAndRemove = [&] {
        for (std::int64_t entity : world.GetEntities<Position>()) world.RemoveComponent<Position>(entity);
    };
    // The add above took effect before its walk failed, so this walk begins with four entries. It
    // too raises after its first change, so removing while walking needs a copy of the entity
    // list.
    EXPECT_EQ(MessageOf<Framework::InvalidOperationException>(walkAndRemove), Framework::kCollectionModifiedMessage);
}

// Systems are created by the world, so they report through this static list; a test that reads it
// clears it first.
struct Log {
    static inline std::vector<std::string> lines;
};
struct Mover : System {
    void OnCreate() override { Log::lines.push_back("mover create"); }
    void OnRemove() override { Log::lines.push_back("mover remove"); }
    void Update() override { Log::lines.push_back("mover update"); }
};
// Has no OnCreate of its own, which is why the expected log begins with "mover create".
struct Spawner : System {
    void OnRemove() override { Log::lines.push_back("spawner remove"); }
    void Update() override {
        Log::lines.push_back("spawner update");
        // Adds to the list of systems while UpdateSystems is walking it.
        if (registerDuring) World()->RegisterSystem<Mover>();
    }
    bool registerDuring = false;
};

TEST_F(WorldTest, SystemsInRegistrationOrder) {
    Log::lines.clear();
    Spawner* spawner = world.RegisterSystem<Spawner>();
    Mover* mover = world.RegisterSystem<Mover>();
    // Registering a class twice returns the existing system and doesn't create it again, so the
    // log below holds "mover create" once.
    EXPECT_EQ(world.RegisterSystem<Mover>(), mover);
    EXPECT_EQ(world.GetSystem<Mover>(), mover);
    EXPECT_EQ(spawner->World(), &world);
    world.UpdateSystems();
    EXPECT_EQ(Log::lines, (std::vector<std::string>{"mover create", "spawner update", "mover update"}));

    Log::lines.clear();
    // Calls OnRemove in the order of registration, not in reverse, and then forgets the systems.
    world.ClearAll();
    EXPECT_EQ(Log::lines, (std::vector<std::string>{"spawner remove", "mover remove"}));
    EXPECT_EQ(world.GetSystem<Mover>(), nullptr);

    // Registered while the systems update: the walk fails.
    Spawner* again = world.RegisterSystem<Spawner>();
    // The first UpdateSystems step runs this Spawner, which registers a Mover; the walk then finds
    // its list changed and raises.
    again->registerDuring = true;
    EXPECT_EQ(MessageOf<Framework::InvalidOperationException>([&] { world.UpdateSystems(); }),
              Framework::kCollectionModifiedMessage);
}

TEST_F(WorldTest, ClearAllForgetsEntitiesAndClasses) {
    // The size of the pool isn't fixed here, so the test compares with its starting value: two new
    // entities take one list each, and ClearAll gives both back.
    const std::size_t pooled = world.Entities().PooledLists();
    const std::int64_t a = world.CreateEntity(), b = world.CreateEntity();
    world.AddComponent(a, std::make_unique<Position>());
    EXPECT_EQ(world.Entities().PooledLists(), pooled - 2);
    world.ClearAll();
    EXPECT_EQ(world.GetEntityCount(), 0);
    EXPECT_EQ(world.Entities().PooledLists(), pooled);
    // Ids go on; an id from before fails before anything changes.
    EXPECT_EQ(world.CreateEntity(), 3);
    // Entity b had id 2 and numbering went on with 3, so ids from before the clearing match
    // nothing.
    EXPECT_THROW(world.DestroyEntity(b), Framework::KeyNotFoundException);
    EXPECT_THROW(world.AddComponent(a, std::make_unique<Position>()), Framework::KeyNotFoundException);
    // Classes must be registered again; the id counter goes on too.
    EXPECT_THROW(world.GetComponents<Position>(), Framework::KeyNotFoundException);
    world.RegisterComponent<Position>();
    // Ids 0 to 6 were used before the clearing and are not handed out again, so Position moves
    // from 0 to 7.
    EXPECT_EQ(world.Components().GetComponentType<Position>(), 7);
    world.AddComponent(3, std::make_unique<Position>());
    EXPECT_EQ(world.GetEntities<Position>().Items(), (std::vector<std::int64_t>{3}));
}

// Stores nothing; the test below needs an array object to register but looks only at the ids.
struct NoStorage : IComponentArray {
    void* GetData(std::int64_t) override { return nullptr; }
    void RemoveData(std::int64_t) override {}
};

TEST(ComponentManagerTest, TypeIdsNeverWrap) {
    Framework::RegisterGameplayTypes();
    ComponentManager components;
    // Registering the same class again gives it a new id each time. 32768 rounds use up 0 to
    // 32767, the non-negative values of the 16-bit id.
    for (int i = 0; i <= 32767; ++i) components.RegisterComponent(Framework::TypeOf<Plain>(), std::make_unique<NoStorage>());
    EXPECT_EQ(components.GetComponentType<Plain>(), 32767);
    // One more id would wrap round to -32768. The call raises instead, and the class registered
    // last keeps its id.
    EXPECT_EQ(MessageOf([&] { components.RegisterComponent(Framework::TypeOf<Velocity>(), std::make_unique<NoStorage>()); }),
              "No component type id is left.");
    EXPECT_EQ(components.GetComponentType<Plain>(), 32767);
}

TEST(EcsDebugTest, HooksAreCalledOnlyWhenSet) {
    std::vector<std::string> seen;
    // No hook is set yet, so both calls must do nothing; calling an empty std::function would
    // throw.
    Debug::Log("dropped");
    Debug::EndSample();
    Debug::LogCallback = [&](const std::string& m) { seen.push_back("log " + m); };
    Debug::ErrorCallback = [&](const std::string& m) { seen.push_back("error " + m); };
    Debug::BeginSampleCallback = [&](const std::string& m) { seen.push_back("begin " + m); };
    Debug::EndSampleCallback = [&] { seen.push_back("end"); };
    Debug::Log("a");
    Debug::Error("b");
    Debug::BeginSample("c");
    Debug::EndSample();
    EXPECT_EQ(seen, (std::vector<std::string>{"log a", "error b", "begin c", "end"}));
    // The hooks outlive the test while their lambdas refer to the local list seen, so they must be
    // cleared before it goes. The checks above use EXPECT, which lets a failing test still get
    // here.
    Debug::LogCallback = nullptr;
    Debug::ErrorCallback = nullptr;
    Debug::BeginSampleCallback = nullptr;
    Debug::EndSampleCallback = nullptr;
}

// Random operations against a model: entity -> (has position, has velocity).
TEST_F(WorldTest, RandomOperationsKeepTheDenseListsConsistent) {
    // A fixed seed repeats the same operations in each run, so the step number in a failure can be
    // found again.
    std::mt19937 rng(106);
    std::map<std::int64_t, std::pair<bool, bool>> model;
    std::vector<std::int64_t> live;
    // The null pointer passed in only carries the type T. A failing ASSERT in here leaves the
    // lambda, not the test.
    auto check = [&](auto* type) {
        using T = std::remove_pointer_t<decltype(type)>;
        ComponentArray<T>& array = world.Components().Array<T>();
        const auto& entities = array.Entities();
        ASSERT_EQ(entities.Count(), array.Components().Count());
        ASSERT_EQ(entities.Count(), array.EntityToIndex().Count());
        // With the three counts equal, this shows that the index map is the exact inverse of the
        // entity list, with no stale entry left over.
        for (int i = 0; i < entities.Count(); ++i) ASSERT_EQ(array.EntityToIndex().At(entities[i]), i);
        int expected = 0;
        for (const auto& [id, has] : model) expected += (std::is_same_v<T, Position> ? has.first : has.second) ? 1 : 0;
        ASSERT_EQ(entities.Count(), expected);
    };
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const int op = static_cast<int>(rng() % 6);
        // With nothing alive there is no entity to act on, so any operation becomes a creation.
        if (op == 0 || live.empty()) {
            const std::int64_t e = world.CreateEntity();
            live.push_back(e);
            model[e] = {false, false};
        } else {
            const std::size_t at = rng() % live.size();
            const std::int64_t e = live[at];
            switch (op) {
                // The entity may already have the component, in which case the add keeps it;
                // likewise the removals may hit an entity without it. The model's flag is right
                // either way.
                case 1: world.TryAddComponent<Position>(e); model[e].first = true; break;
                case 2: world.TryAddComponent<Velocity>(e); model[e].second = true; break;
                case 3: world.RemoveComponent<Position>(e); model[e].first = false; break;
                case 4: world.RemoveComponent<Velocity>(e); model[e].second = false; break;
                case 5:
                    world.DestroyEntity(e);
                    model.erase(e);
                    live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
            }
        }
        // Checked after each step, so a failure points at the operation that caused it.
        check(static_cast<Position*>(nullptr));
        check(static_cast<Velocity*>(nullptr));
        ASSERT_EQ(world.GetEntityCount(), static_cast<std::int64_t>(model.size()));
    }
}

}  // namespace
}  // namespace Corvel::ECS
