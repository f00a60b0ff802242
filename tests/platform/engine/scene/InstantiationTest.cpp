/*
 * Checks how an object tree is copied: which fields travel, where references point afterwards,
 * where the copy is placed and when its components wake. A synchronous copy wakes inside the call.
 * Asynchronous copies are made one per frame and wake together in the frame that makes the last,
 * followed by the completion callbacks and then waiting routines. When an operation is cancelled
 * or loses its original or parent on the way, its result is empty and none of its copies wakes.
 */
#include "platform/engine/EngineFixture.h"

#include "platform/engine/object/Camera.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/routine/Routine.h"
#include "platform/engine/object/Transform.h"

#include "framework/base/Exceptions.h"

namespace EngineTest {
namespace {

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;

// A component type that Instantiate cannot copy; the failure test puts it on a child to make the
// call throw.
class Unregistered : public Engine::Behaviour {};

const std::string F = "-- frame";
using Engine::InstantiateOperation;

class InstantiationTest : public EngineFixture {
protected:
};

TEST_F(InstantiationTest, CopiesAuthoredFieldsAndRemapsInnerReferences) {
    auto& outside = SceneObject::Create("Outside");
    auto& outsideCamera = outside.AddComponent<Engine::Camera>();
    Probe& outsideProbe = outside.AddComponent<Probe>();

    auto& root = SceneObject::CreateTemplate("Root");
    auto& child = SceneObject::CreateTemplate("Child");
    child.GetTransform().SetParent(&root.GetTransform());
    child.SetActive(false);
    auto& rootLinker = root.AddComponent<Linker>();
    auto& childLinker = child.AddComponent<Linker>();
    rootLinker.mCount = 3;
    rootLinker.mLabel = "authored";
    rootLinker.mOffset = {1, 2, 3};
    // Set on the template only to show that this field is not copied and comes out empty.
    rootLinker.mRuntimeOnly = "runtime";
    // This target lies inside the copied tree and must be redirected to the copy's child, while
    // the camera on the next line lies outside and must stay the same object.
    rootLinker.mTarget = child;
    rootLinker.mCamera = outsideCamera;
    // Mixes an inner reference, an outer one and null, so each element has to be remapped on its
    // own with length and order kept.
    rootLinker.mList = {&childLinker, &outsideProbe, nullptr};
    // Points back up the tree, closing a loop between root and child that the copy has to
    // reproduce among its own objects.
    childLinker.mTarget = root;
    childLinker.SetEnabled(false);

    SceneObject& copy = Engine::Instantiate(root);
    ASSERT_EQ(copy.GetTransform().ChildCount(), 1u);
    SceneObject& copyChild = copy.GetTransform().GetChild(0).GetSceneObject();
    auto* copyLinker = copy.GetComponent<Linker>();
    auto* copyChildLinker = copyChild.GetComponent<Linker>();
    // Stops the test here if a component is missing, because the checks below dereference both
    // pointers.
    ASSERT_TRUE(copyLinker && copyChildLinker);

    // The copy of a template is an ordinary live object.
    EXPECT_FALSE(copy.IsTemplate());
    EXPECT_TRUE(copy.ActiveInHierarchy());
    EXPECT_EQ(copy.Name(), "Root");
    EXPECT_FALSE(copyChild.ActiveSelf());
    EXPECT_EQ(copyLinker->mCount, 3);
    EXPECT_EQ(copyLinker->mLabel, "authored");
    EXPECT_EQ(copyLinker->mOffset, (Vector3{1, 2, 3}));
    EXPECT_TRUE(copyLinker->mRuntimeOnly.empty());
    EXPECT_EQ(copyLinker->mTarget.Get(), &copyChild);
    EXPECT_EQ(copyLinker->mCamera.Get(), &outsideCamera);
    ASSERT_EQ(copyLinker->mList.size(), 3u);
    EXPECT_EQ(copyLinker->mList[0].Get(), copyChildLinker);
    EXPECT_EQ(copyLinker->mList[1].Get(), &outsideProbe);
    EXPECT_EQ(copyLinker->mList[2].Get(), nullptr);
    EXPECT_EQ(copyChildLinker->mTarget.Get(), &copy);
    EXPECT_FALSE(copyChildLinker->Enabled());
    // The template itself is untouched.
    EXPECT_EQ(rootLinker.mTarget.Get(), &child);
}

TEST_F(InstantiationTest, PlacementWorldOrLocalAndParent) {
    auto& original = SceneObject::Create("Original");
    original.GetTransform().SetLocalPosition({5, 0, 0});
    original.GetTransform().SetLocalRotation(Quaternion::AngleAxis(90, {0, 0, 1}));
    original.GetTransform().SetLocalScale({2, 2, 2});
    auto& parentObject = SceneObject::Create("Parent");
    Transform& parent = parentObject.GetTransform();
    parent.SetLocalPosition({1, 0, 0});
    parent.SetLocalRotation(Quaternion::AngleAxis(90, {0, 0, 1}));

    struct Case {
        const char* name;
        // The copy is made only when the case runs, so a failure is reported under that case's
        // name.
        std::function<SceneObject&()> make;
        Transform* parent;
        Vector3 world;
        float worldAngleZ;
    };
    const std::vector<Case> cases = {
        {"at the original's placement", [&]() -> SceneObject& { return Engine::Instantiate(original); }, nullptr,
         {5, 0, 0}, 90},
        {"under a parent, local values kept",
         [&]() -> SceneObject& { return Engine::Instantiate(original, &parent); }, &parent, {1, 5, 0}, 180},
        {"under a parent, world values kept",
         [&]() -> SceneObject& { return Engine::Instantiate(original, &parent, true); }, &parent, {5, 0, 0}, 90},
        {"at a world placement under a parent",
         [&]() -> SceneObject& {
             // The given position and rotation are world values even with a parent, so the copy
             // lands at (0, 0, 3) unturned.
             return Engine::Instantiate(original, {0, 0, 3}, Quaternion::Identity(), &parent);
         },
         &parent, {0, 0, 3}, 0},
        {"at a world placement as a root",
         [&]() -> SceneObject& { return Engine::Instantiate(original, {0, 0, 3}, Quaternion::Identity()); },
         nullptr, {0, 0, 3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& copy = c.make();
        const Transform& t = copy.GetTransform();
        EXPECT_EQ(t.Parent(), c.parent);
        ExpectNear(t.Position(), c.world);
        EXPECT_NEAR(Quaternion::Angle(t.Rotation(), Quaternion::AngleAxis(c.worldAngleZ, {0, 0, 1})), 0, 0.05f);
        // No case changes the scale: the parent has none of its own, and the overloads taking a
        // placement set only position and rotation.
        ExpectNear(t.LocalScale(), {2, 2, 2});
        EXPECT_EQ(copy.GetScene(), original.GetScene());
    }
}

TEST_F(InstantiationTest, CopiesWakeAtOnceAndFailuresLeaveNothing) {
    auto& asset = SceneObject::CreateTemplate("Asset");
    asset.AddComponent<Probe>();
    log.clear();
    SceneObject& copy = Engine::Instantiate(asset);
    // Both callbacks have run before Instantiate returns; Start waits for the first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"Asset.Awake", "Asset.OnEnable"}));
    Frames(1);
    // Index 3 because the two wake lines and the frame marker come before it.
    EXPECT_EQ(log[3], "Asset.Start");

    auto& broken = SceneObject::CreateTemplate("Broken");
    SceneObject::CreateTemplate("BrokenChild").GetTransform().SetParent(&broken.GetTransform());
    // The uncopyable component sits below the root, so the failure comes from inside the tree
    // rather than from its top object.
    broken.GetTransform().GetChild(0).GetSceneObject().AddComponent<Unregistered>();
    log.clear();
    const std::size_t componentsBefore = Engine::ActiveComponents().size();
    EXPECT_THROW(Engine::Instantiate(broken), Framework::InvalidOperationException);
    EXPECT_EQ(Engine::ActiveComponents().size(), componentsBefore);
    // Templates are not found by name, so a hit here could only be a leftover of the failed copy.
    EXPECT_EQ(SceneObject::Find("Broken"), nullptr);

    EXPECT_THROW(Engine::Instantiate(copy, &asset.GetTransform()), Framework::InvalidOperationException);
    // Bad arguments throw from the call itself instead of being stored in the operation's error.
    // Here a template is given as the parent; below, the count is negative.
    EXPECT_THROW(Engine::InstantiateAsync(copy, 1, &asset.GetTransform()), Framework::InvalidOperationException);
    EXPECT_THROW(Engine::InstantiateAsync(copy, -1), Framework::ArgumentOutOfRangeException);
}

TEST_F(InstantiationTest, AsyncCopiesAreMadeFrameByFrameAndGoLiveTogether) {
    auto& asset = SceneObject::CreateTemplate("Asset");
    asset.AddComponent<Probe>();
    Transform& parent = SceneObject::Create("Parent").GetTransform();
    Probe& waiter = NewProbe("Waiter");
    log.clear();

    auto op = Engine::InstantiateAsync(asset, 3, &parent);
    int completed = 0;
    op->AddCompleted([&](Engine::AsyncOperation& done) {
        ++completed;
        // The cast holds because the callback receives the very operation it was added to, which
        // is an InstantiateOperation.
        log.push_back("completed " + std::to_string(static_cast<InstantiateOperation&>(done).Result().size()));
    });
    auto wait = [&]() -> Engine::Routine {
        co_await *op;
        log.push_back("routine resumed");
    };
    waiter.StartRoutine(wait());
    std::vector<float> progress;
    for (int i = 0; i < 3; ++i) {
        // Checked before each frame, so the operation is shown to need all three frames for its
        // three copies.
        EXPECT_FALSE(op->IsDone());
        Frames(1);
        progress.push_back(op->Progress());
    }
    EXPECT_EQ(progress, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
    ASSERT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Error().empty());
    EXPECT_EQ(completed, 1);
    ASSERT_EQ(op->Result().size(), 3u);
    EXPECT_EQ(parent.ChildCount(), 3u);
    for (SceneObject* copy : op->Result()) EXPECT_TRUE(copy->ActiveInHierarchy());
    // Only the last frame woke the copies; the routine resumed after them.
    std::erase_if(log, [](const std::string& line) { return line.rfind("Waiter.", 0) == 0; });
    // All wake lines come after the third frame marker, though two copies were made earlier. The
    // completion callback sees the full result, and the routine resumes in that same frame.
    EXPECT_EQ(log, (std::vector<std::string>{F, F, F, "Asset.Awake", "Asset.OnEnable", "Asset.Awake",
                                             "Asset.OnEnable", "Asset.Awake", "Asset.OnEnable", "completed 3",
                                             "routine resumed"}));
}

TEST_F(InstantiationTest, AsyncCancelAndEmptyResults) {
    auto& asset = SceneObject::CreateTemplate("Asset");
    asset.AddComponent<Probe>();
    log.clear();

    auto cancelled = Engine::InstantiateAsync(asset, 2);
    Frames(1);
    // One copy of two exists at this point; cancelling must drop it, so the result is empty and
    // the count at the end finds no Awake.
    EXPECT_FLOAT_EQ(cancelled->Progress(), 0.5f);
    cancelled->Cancel();
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_TRUE(cancelled->IsCancelled());
    EXPECT_TRUE(cancelled->Result().empty());

    // The original and the parent go at the end of the first frame, after
    // one copy of two was made.
    auto none = Engine::InstantiateAsync(asset, 0);
    auto orphan = Engine::InstantiateAsync(asset, 2);
    auto& doomed = SceneObject::Create("Doomed");
    auto& other = SceneObject::CreateTemplate("Other");
    // Uses a template of its own, so that the loss of the parent is the only reason for this
    // operation to fail.
    auto parentless = Engine::InstantiateAsync(other, 2, &doomed.GetTransform());
    Engine::Destroy(&asset);
    Engine::Destroy(&doomed);
    // The first frame makes one copy for each pending pair and destroys the original and the
    // parent at its end; the second finds them gone and ends both operations.
    Frames(2);
    for (const auto& op : {none, orphan, parentless}) {
        EXPECT_TRUE(op->IsDone());
        EXPECT_TRUE(op->Result().empty());
    }
    EXPECT_TRUE(none->Error().empty());
    EXPECT_EQ(orphan->Error(), "The original was destroyed.");
    EXPECT_EQ(parentless->Error(), "The parent was destroyed.");
    EXPECT_EQ(std::count(log.begin(), log.end(), "Asset.Awake"), 0);
    // Cancelling again after the end must be accepted without effect.
    cancelled->Cancel();
}

}  // namespace
}  // namespace EngineTest
