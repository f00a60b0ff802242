/*
 * Exercises the identity, lookup and lifetime of scene objects against a running engine. Most
 * tests build a few objects, then destroy, hide or move some of them, and compare the engine's
 * answers before and after. Destruction is only queued by Destroy and takes effect when Frames(1)
 * reaches the end of the frame, so checks on both sides of that call expect different results.
 * Templates serve as the contrast throughout: they are valid instances, but belong to no scene and
 * are not found by name or component type.
 */
#include "platform/engine/EngineFixture.h"

#include "platform/engine/object/Camera.h"
#include "platform/engine/object/LayerMask.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/object/Transform.h"

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <memory>
#include <set>

namespace EngineTest {
namespace {

using Engine::SceneObject;

class SceneObjectTest : public EngineFixture {};

// The variable last outlives each Engine::Reset, so the id counter has to survive a reset too: 3
// rounds of 20 objects with 3 ids each give 180 strictly rising values. The inner list follows
// creation order: object, its transform, then the added camera.
TEST_F(SceneObjectTest, InstanceIdsAreNeverReused) {
    std::set<std::int32_t> seen;
    std::int32_t last = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) {
            auto& object = SceneObject::Create("O");
            auto& camera = object.AddComponent<Engine::Camera>();
            for (std::int32_t id : {object.InstanceId(), object.GetTransform().InstanceId(), camera.InstanceId()}) {
                EXPECT_GT(id, last);
                EXPECT_TRUE(seen.insert(id).second);
                last = id;
            }
            Engine::Destroy(&object);
        }
        Frames(1);
        Engine::Reset();
    }
}

TEST_F(SceneObjectTest, LayersHaveNamesAndTravelWithCopies) {
    EXPECT_EQ(Engine::LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(Engine::LayerMask::NameToLayer("UI"), 5);
    // Lookup is case-sensitive and answers -1 for an unknown name, while an index without a name
    // gives an empty string.
    EXPECT_EQ(Engine::LayerMask::NameToLayer("ui"), -1);
    EXPECT_EQ(Engine::LayerMask::LayerToName(5), "UI");
    EXPECT_EQ(Engine::LayerMask::LayerToName(3), "");

    SceneObject& original = SceneObject::CreateTemplate("Panel");
    EXPECT_EQ(original.Layer(), 0);
    original.SetLayer(5);
    SceneObject& copy = Engine::Instantiate(original);
    EXPECT_EQ(copy.Layer(), 5);
}

TEST_F(SceneObjectTest, BatchedLivenessQuery) {
    auto& kept = SceneObject::Create("Kept");
    auto& gone = SceneObject::Create("Gone");
    auto& camera = kept.AddComponent<Engine::Camera>();
    auto& asset = SceneObject::CreateTemplate("Asset");
    // Both ids are read while the object still exists, because the query after the frame needs
    // them when it no longer does.
    const std::int32_t goneId = gone.InstanceId();
    const std::int32_t goneTransform = gone.GetTransform().InstanceId();
    Engine::Destroy(&gone);

    // Covers live object, destroyed object, live component, transform of the destroyed object and
    // template, then three values that match no instance: zero, a negative one and a huge one.
    const std::vector<std::int32_t> ids{kept.InstanceId(), goneId, camera.InstanceId(), goneTransform,
                                        asset.InstanceId(), 0, -7, 2'000'000'000};
    // A plain bool array is needed because std::vector<bool> packs its bits and cannot back a
    // std::span<bool>.
    auto valid = std::make_unique<bool[]>(ids.size());
    Engine::InstanceIdsToValid(ids, std::span<bool>(valid.get(), ids.size()));
    // Destruction waits for the end of the frame.
    EXPECT_TRUE(valid[1]);
    Frames(1);
    Engine::InstanceIdsToValid(ids, std::span<bool>(valid.get(), ids.size()));
    EXPECT_EQ(std::vector<bool>(valid.get(), valid.get() + ids.size()),
              (std::vector<bool>{true, false, true, false, true, false, false, false}));
    // The output must have room for every id; 7 slots for 8 ids throw.
    EXPECT_THROW(Engine::InstanceIdsToValid(ids, std::span<bool>(valid.get(), ids.size() - 1)),
                 Framework::ArgumentOutOfRangeException);
}

TEST_F(SceneObjectTest, WeakReferencesReadNoneOnceTheObjectIsGone) {
    auto& parent = SceneObject::Create("Parent");
    auto& child = SceneObject::Create("Child");
    child.GetTransform().SetParent(&parent.GetTransform());
    auto& camera = child.AddComponent<Engine::Camera>();
    Engine::WeakRef<SceneObject> parentRef = parent;
    Engine::WeakRef<Engine::Camera> cameraRef = camera;
    // A reference to a component converts to one of its base type and expires together with it.
    Engine::WeakRef<Engine::Behaviour> behaviourRef = cameraRef;
    const std::int32_t cameraId = camera.InstanceId();

    Engine::Destroy(&parent);
    // The object reports itself destroyed at once, yet references into its tree keep resolving
    // until the frame ends.
    EXPECT_TRUE(parent.IsDestroyed());
    EXPECT_EQ(cameraRef.Get(), &camera);
    Frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_EQ(cameraRef.Get(), nullptr);
    EXPECT_EQ(behaviourRef.Get(), nullptr);
    // An expired reference still knows the id of what it pointed to.
    EXPECT_EQ(cameraRef.InstanceId(), cameraId);
    EXPECT_EQ(Engine::WeakRef<SceneObject>().Get(), nullptr);
}

TEST_F(SceneObjectTest, FindByNameAndByComponentType) {
    // Created first and under the same name, so Find must skip it for being inactive rather than
    // return the earliest match.
    auto& hidden = SceneObject::Create("Target");
    hidden.SetActive(false);
    auto& parent = SceneObject::Create("Parent");
    auto& target = SceneObject::Create("Target");
    target.GetTransform().SetParent(&parent.GetTransform());
    auto& camera = target.AddComponent<Engine::Camera>();
    auto& asset = SceneObject::CreateTemplate("Asset");
    asset.AddComponent<Engine::Camera>();

    EXPECT_EQ(SceneObject::Find("Target"), &target);
    EXPECT_EQ(SceneObject::Find("Asset"), nullptr);
    EXPECT_EQ(Engine::FindComponent<Engine::Camera>(), &camera);
    EXPECT_EQ(Engine::FindComponents<Engine::Camera>().size(), 1u);

    // The target's own active flag is unchanged; its inactive parent alone hides it and its camera
    // from the searches.
    parent.SetActive(false);
    EXPECT_EQ(SceneObject::Find("Target"), nullptr);
    EXPECT_EQ(Engine::FindComponent<Engine::Camera>(), nullptr);
    hidden.SetActive(true);
    EXPECT_EQ(SceneObject::Find("Target"), &hidden);
}

TEST_F(SceneObjectTest, KeptObjectsLeaveTheirSceneAndChildrenCannotBeKeptAlone) {
    auto& root = SceneObject::Create("Receiver");
    auto& child = SceneObject::Create("Child");
    child.GetTransform().SetParent(&root.GetTransform());
    const Engine::Scene original = root.GetScene();
    EXPECT_TRUE(original.IsLoaded());

    // Only a root can be kept. The call on a child changes nothing and logs one warning.
    child.KeepAcrossSceneLoads();
    EXPECT_EQ(child.GetScene(), original);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].type, Engine::LogType::Warning);

    root.KeepAcrossSceneLoads();
    EXPECT_NE(root.GetScene(), original);
    EXPECT_EQ(child.GetScene(), root.GetScene());
    const auto roots = original.GetRootObjects();
    // The kept root must also have left the old scene's root list, not just report another scene.
    EXPECT_EQ(std::find(roots.begin(), roots.end(), &root), roots.end());
    EXPECT_EQ(SceneObject::Find("Child"), &child);
    EXPECT_FALSE(SceneObject::CreateTemplate("Asset").GetScene().IsValid());
}

}  // namespace
}  // namespace EngineTest
