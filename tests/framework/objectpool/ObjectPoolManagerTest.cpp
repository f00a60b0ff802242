/*
 * Tests the object pool manager through the interface that FrameworkManager hands out: how pools
 * are filed, found, swept and destroyed. The fixture registers the framework types and creates the
 * manager before a test body runs, then shuts the framework down afterwards. Make supplies objects
 * that stay alive for the whole test, and Create builds a pool whose destroy hook writes to a
 * shared list, so a test can assert which objects were destroyed and in what order.
 */
#include "framework/objectpool/ObjectPoolManager.h"

#include "framework/module/FrameworkManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/reference/ReferencePool.h"
#include "framework/base/Exceptions.h"
#include "support/RecordingLogHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Framework::ObjectPool::ManagerTest {

using Framework::Testing::MessageOf;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

struct Window {
    std::string label;
};
struct Sound {
    std::string label;
};

class ObjectPoolManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        manager = FrameworkManager::CreateManager<IObjectPoolManager>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may
        // dereference manager without testing it again.
        ASSERT_NE(manager, nullptr);
    }
    // The fixture's members outlive this call, so destroy hooks that run during shutdown can still
    // append to destroyed. One test shuts down by itself first, so a second shutdown has to work
    // too.
    void TearDown() override { FrameworkManager::Shutdown(); }

    template <class T>
    T* Make(std::string label) {
        auto owned = std::make_shared<T>(T{std::move(label)});
        mKeep.push_back(owned);
        return owned.get();
    }

    template <class T>
    IObjectPool<T*>* Create(const std::string& name, int capacity) {
        // The hook's first argument is the name an object was registered under, not the name of
        // the pool: the object "free", registered as "w" in the pool "windows", is recorded as "w
        // free".
        return manager->CreateObjectPool<T*>(name, false, capacity, nullptr,
                                             [this](const std::string& poolName, T* const& obj) {
                                                 destroyed.push_back(poolName + " " + obj->label);
                                             },
                                             nullptr, nullptr);
    }

    Testing::ScopedRecordingLog log;
    IObjectPoolManager* manager = nullptr;
    std::vector<std::string> destroyed;

private:
    // The void pointers let one list own objects of different types; each shared_ptr still deletes
    // its object as the type it was made with.
    std::vector<std::shared_ptr<void>> mKeep;
};

TEST_F(ObjectPoolManagerTest, IsTheLowestPriorityModuleAndReleasesUnusedObjects) {
    auto* module = dynamic_cast<FrameworkModule*>(manager);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Priority(), -11);
    EXPECT_EQ(FrameworkManager::GetManager<IObjectPoolManager>(), manager);

    auto* pool = Create<Window>("windows", 100);
    pool->Register("w", Make<Window>("free"), false);
    pool->Register("w", Make<Window>("open"), true);
    // Two objects are far below the capacity of 100, so only this explicit sweep can destroy one,
    // and it passes over the object registered as in use.
    FrameworkManager::ReleaseUnused();
    EXPECT_THAT(destroyed, ElementsAre("w free"));
}

TEST_F(ObjectPoolManagerTest, CreatingAnExistingPoolReturnsItUnchanged) {
    auto* first = Create<Window>("windows", 3);
    // The differing arguments are ignored for a name already filed under this type: capacity stays
    // 3, not 99, and multiple spawning stays off.
    auto* second = manager->CreateObjectPool<Window*>("windows", true, 99);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->Capacity(), 3);
    EXPECT_FALSE(second->CanMultiSpawn());
    EXPECT_EQ(manager->Count(), 1);
}

TEST_F(ObjectPoolManagerTest, PoolsAreFiledByObjectTypeAndName) {
    auto* windows = Create<Window>("main", 1);
    auto* sounds = Create<Sound>("main", 1);
    Create<Sound>("effects", 1);

    EXPECT_EQ(manager->Count(), 3);
    // Pools() has one entry per object type, while Count() adds up the pools themselves: two types
    // here, three pools.
    EXPECT_EQ(manager->Pools().Count(), 2);
    EXPECT_EQ(manager->GetObjectPool<Window*>("main"), windows);
    EXPECT_EQ(manager->GetObjectPool<Sound*>("main"), sounds);
    EXPECT_TRUE(manager->HasObjectPool<Sound*>("effects"));
    EXPECT_FALSE(manager->HasObjectPool<Window*>("effects"));
    EXPECT_EQ(manager->GetObjectPool<Window*>("absent"), nullptr);
    EXPECT_EQ(manager->GetObjectPool<std::shared_ptr<Window>>("main"), nullptr) << "another object type";

    IObjectPool<Sound*>* found = nullptr;
    EXPECT_TRUE(manager->TryGetObjectPool<Sound*>("effects", found));
    EXPECT_NE(found, nullptr);
    // Starts out non-null, so the null seen below proves that a failed lookup overwrites the
    // output argument.
    IObjectPool<Window*>* missing = windows;
    EXPECT_FALSE(manager->TryGetObjectPool<Window*>("effects", missing));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(&windows->ObjectType(), &TypeOf<Window*>());
    EXPECT_EQ(windows->Name(), "main");
}

TEST_F(ObjectPoolManagerTest, DestroyingAPoolDestroysItsObjectsAndForgetsItsType) {
    auto* windows = Create<Window>("main", 10);
    windows->Register("w", Make<Window>("a"), true);
    auto* sounds = Create<Sound>("main", 10);
    sounds->Register("s", Make<Sound>("b"), false);

    manager->DestroyObjectPool<Window*>(windows);
    EXPECT_THAT(destroyed, ElementsAre("w a"));
    EXPECT_FALSE(manager->Pools().ContainsKey(&TypeOf<Window*>()));
    EXPECT_EQ(manager->Count(), 1);

    // Destroying by an unknown name does nothing, both when the type has no entry left and when
    // the type is present but the name is not.
    manager->DestroyObjectPool<Window*>("main");
    manager->DestroyObjectPool<Sound*>("absent");
    EXPECT_EQ(manager->Count(), 1);

    manager->DestroyObjectPool<Sound*>("main");
    EXPECT_THAT(destroyed, ElementsAre("w a", "s b"));
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(manager->Pools().Count(), 0);
}

TEST_F(ObjectPoolManagerTest, DestroyingNoPoolIsAnError) {
    EXPECT_EQ(MessageOf([&] { manager->DestroyObjectPool<Window*>(static_cast<IObjectPool<Window*>*>(nullptr)); }),
              "Object pool is invalid.");
}

TEST_F(ObjectPoolManagerTest, ShutdownDestroysEveryPool) {
    Create<Window>("a", 10)->Register("w", Make<Window>("open"), true);
    Create<Sound>("b", 10)->Register("s", Make<Sound>("free"), false);
    FrameworkManager::Shutdown();
    // The two pools belong to different types, and the test does not depend on which of them goes
    // first.
    EXPECT_THAT(destroyed, UnorderedElementsAre("w open", "s free"));
    EXPECT_EQ(FrameworkManager::GetManager<IObjectPoolManager>(), nullptr);
}

}  // namespace Framework::ObjectPool::ManagerTest
