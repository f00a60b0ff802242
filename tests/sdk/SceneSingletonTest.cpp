/*
 * Checks where a SceneSingleton finds or creates its component, when its hooks run and when it
 * lets go of the held instance, and that SDKBehaviour keeps returning its object and transform.
 * Instance() returns the held component, else one already in the scene, else a new one under the
 * "Boot" object. Destruction takes effect at the end of a frame, so the tests call Frames() before
 * they look at its results.
 */
#include "sdk/SceneSingleton.h"

#include "platform/engine/EngineFixture.h"
#include "sdk/SDKBehaviour.h"

#include <gtest/gtest.h>

namespace EngineSdkConverter::SDK {
namespace {

// Counts its hooks; the counts are per type, like the singleton itself.
class Counted : public SceneSingleton<Counted> {
public:
    // Static counters survive from one test to the next, so the fixture resets them in SetUp. They
    // also add up over all Counted components, which lets a test see that a second one ran its
    // hooks.
    static inline int registered = 0;
    static inline int unregistered = 0;
    static inline int disposed = 0;

    static void ResetCounts() { registered = unregistered = disposed = 0; }

    void RegisterMsg() override { ++registered; }
    void UnRegisterMsg() override { ++unregistered; }
    void Dispose() override { ++disposed; }
};

class Other : public SceneSingleton<Other> {};

class SceneSingletonTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Counted::ResetCounts();
    }
};

TEST_F(SceneSingletonTest, MadeUnderOneKeptBootRoot) {
    Counted& counted = Counted::Instance();
    EXPECT_EQ(&Counted::Instance(), &counted);
    EXPECT_EQ(counted.Name(), "Counted");
    Engine::Transform* boot = counted.GetTransform().Parent();
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->Name(), "Boot");
    EXPECT_EQ(boot->GetSceneObject().GetScene().Name(), "KeptObjects");
    EXPECT_EQ(Counted::registered, 1);  // woken once, Init ran RegisterMsg

    // Another type shares the root.
    EXPECT_EQ(Other::Instance().GetTransform().Parent(), boot);
}

TEST_F(SceneSingletonTest, UsesABootObjectThatExists) {
    Engine::SceneObject& boot = Engine::SceneObject::Create("Boot");
    Counted& counted = Counted::Instance();
    EXPECT_EQ(counted.GetTransform().Parent(), &boot.GetTransform());
    // One transform for Boot and one for the singleton. A third would mean that a second root had
    // been made beside the existing one.
    EXPECT_EQ(Engine::FindComponents<Engine::Transform>().size(), 2u);
}

TEST_F(SceneSingletonTest, FindsOneInTheSceneAndLeavesItInPlace) {
    Engine::SceneObject& parent = Engine::SceneObject::Create("Parent");
    Engine::SceneObject& child = Engine::SceneObject::Create("Child");
    child.GetTransform().SetParent(&parent.GetTransform());
    // Inactive while the component is added, so the wake-up comes at SetActive(true), after the
    // counts are cleared, and is counted exactly once.
    child.SetActive(false);
    Counted& placed = child.AddComponent<Counted>();
    Counted::ResetCounts();
    child.SetActive(true);
    EXPECT_EQ(Counted::registered, 1);

    EXPECT_EQ(&Counted::Instance(), &placed);
    EXPECT_EQ(placed.GetTransform().Parent(), &parent.GetTransform());
    // No Boot object appears, because the root is needed only when the singleton has to be
    // created.
    EXPECT_EQ(Engine::SceneObject::Find("Boot"), nullptr);
}

TEST_F(SceneSingletonTest, DestroySelfForgetsTheInstance) {
    Counted& first = Counted::Instance();
    const std::int32_t firstId = first.InstanceId();
    first.DestroySelf();
    EXPECT_EQ(Counted::unregistered, 1);
    EXPECT_EQ(Counted::disposed, 1);
    Frames();
    // DestroySelf already ran UnRegisterMsg once at the call, so the hook must tolerate running
    // twice for one component.
    EXPECT_EQ(Counted::unregistered, 2);  // once more from the destroy hook

    Counted& second = Counted::Instance();
    // Instance ids are compared rather than addresses, since a new object may be given the memory
    // of the old one.
    EXPECT_NE(second.InstanceId(), firstId);
}

TEST_F(SceneSingletonTest, DestroyingASecondComponentClearsTheHeldOne) {
    Counted& held = Counted::Instance();
    Engine::SceneObject& extra = Engine::SceneObject::Create("Extra");
    Counted& second = extra.AddComponent<Counted>();
    EXPECT_EQ(&Counted::Instance(), &held);  // waking did not take over
    // One count for each of the two components, though only the first is held.
    EXPECT_EQ(Counted::registered, 2);        // but it ran Init

    Engine::Destroy(&second);
    Frames();
    // Cleared by the second one's destroy hook, then found again.
    EXPECT_EQ(&Counted::Instance(), &held);
    EXPECT_EQ(Engine::FindComponents<Counted>().size(), 1u);
}

class Plain : public SDKBehaviour {};

TEST_F(SceneSingletonTest, BehaviourCachesItsObjectAndTransform) {
    Engine::SceneObject& object = Engine::SceneObject::Create("Holder");
    Plain& plain = object.AddComponent<Plain>();
    EXPECT_EQ(&plain.SceneObject(), &object);
    EXPECT_EQ(&plain.Transform(), &object.GetTransform());
    // Destroy only marks the object here. No frame runs before the checks, so the cached
    // references still point at live objects.
    Engine::Destroy(&object);
    // Until the end of the frame the object is still there to be read.
    EXPECT_EQ(&plain.SceneObject(), &object);
    EXPECT_EQ(&plain.Transform(), &object.GetTransform());
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
