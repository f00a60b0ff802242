/*
 * Checks the rotation and matrix arithmetic first, then the transform hierarchy that relies on it:
 * world against local placement, movement along own axes, reparenting, child order and refused
 * parents. Expected values are worked out by hand from the parent that Parent() builds, whose
 * offset, quarter turn and scale make a wrong order of operations visible. World values come from
 * applying the parent's scale, then its rotation, then its position; local ones from undoing these
 * in reverse.
 */
#include "platform/engine/EngineFixture.h"

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/object/Transform.h"

#include "framework/base/Exceptions.h"

namespace EngineTest {
namespace {

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;

// Compares by the angle between the two in degrees, with a tolerance of 0.05, instead of component
// by component.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
    EXPECT_NEAR(Quaternion::Angle(actual, expected), 0.0f, 0.05f);
}

TEST(MathTest, RotationsAndMatrices) {
    const Quaternion z90 = Quaternion::AngleAxis(90, {0, 0, 1});
    // Fixes the turning direction for each axis: a positive quarter turn takes x to y about z, y
    // to z about x, and z to x about y.
    ExpectNear(z90 * Vector3{1, 0, 0}, {0, 1, 0});
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3{0, 1, 0}, {0, 0, 1});
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3{0, 0, 1}, {1, 0, 0});
    // Euler angles apply z, then x, then y.
    ExpectNear(Quaternion::Euler(90, 90, 0) * Vector3{0, 1, 0},
               Quaternion::AngleAxis(90, {0, 1, 0}) * (Quaternion::AngleAxis(90, {1, 0, 0}) * Vector3{0, 1, 0}));
    ExpectSameRotation(z90 * Quaternion::Inverse(z90), Quaternion::Identity());
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), z90), 90.0f, 1e-3f);

    const auto m = Engine::Matrix4x4::TRS({1, 2, 3}, z90, {2, 3, 4});
    // Scale comes first, then rotation, then translation: (1, 1, 1) becomes (2, 3, 4), turns to
    // (-3, 2, 4) and ends at (-2, 4, 7).
    ExpectNear(m.MultiplyPoint({1, 1, 1}), Vector3{1, 2, 3} + z90 * Vector3{2, 3, 4});
    ExpectNear(m.InverseAffine().MultiplyPoint(m.MultiplyPoint({-5, 7, 0.5f})), {-5, 7, 0.5f});
    // A vector is scaled and turned but not translated, so (1, 0, 0) gives (0, 2, 0).
    ExpectNear(m.MultiplyVector({1, 0, 0}), {0, 2, 0});
    // A zero scale on one axis has no inverse; the result must then map the point to zero rather
    // than to infinities.
    Engine::Matrix4x4 singular = Engine::Matrix4x4::TRS({}, Quaternion::Identity(), {0, 1, 1});
    EXPECT_EQ(singular.InverseAffine().MultiplyPoint({1, 1, 1}), Vector3{});
}

class TransformTest : public EngineFixture {
protected:
    // A parent at (1, 0, 0), turned 90 degrees about z and scaled by 2.
    Transform& Parent() {
        // Every call creates another root, so a test that needs the same parent twice has to keep
        // the reference.
        auto& t = SceneObject::Create("Parent").GetTransform();
        t.SetLocalPosition({1, 0, 0});
        t.SetLocalRotation(Quaternion::AngleAxis(90, {0, 0, 1}));
        t.SetLocalScale({2, 2, 2});
        return t;
    }
};

TEST_F(TransformTest, WorldPlacementUnderARotatedScaledParent) {
    Transform& parent = Parent();
    Transform& child = SceneObject::Create("Child").GetTransform();
    child.SetParent(&parent, false);
    child.SetLocalPosition({1, 0, 0});
    child.SetLocalRotation(Quaternion::AngleAxis(90, {0, 0, 1}));

    // The local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and shifted by the parent's
    // position to (1, 2, 0).
    ExpectNear(child.Position(), {1, 2, 0});
    ExpectSameRotation(child.Rotation(), Quaternion::AngleAxis(180, {0, 0, 1}));
    ExpectNear(child.LossyScale(), {2, 2, 2});
    ExpectNear(child.LocalToWorldMatrix().MultiplyPoint({1, 0, 0}), {-1, 2, 0});

    child.SetPosition({1, 4, 0});
    // The way back from world to local: (1, 4, 0) less the parent's position is (0, 4, 0), turned
    // back it is (4, 0, 0), and halved it is (2, 0, 0).
    ExpectNear(child.LocalPosition(), {2, 0, 0});
    child.SetRotation(Quaternion::Identity());
    ExpectSameRotation(child.LocalRotation(), Quaternion::AngleAxis(-90, {0, 0, 1}));
    ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({0.5f, -3, 7})), {0.5f, -3, 7});
}

TEST_F(TransformTest, TranslateAndRotateGoAlongTheObjectsOwnAxes) {
    Transform& child = SceneObject::Create("Child").GetTransform();
    child.SetParent(&Parent(), false);
    child.SetLocalRotation(Quaternion::AngleAxis(90, {0, 1, 0}));
    // Own z is the parent's x after the quarter turn about y, which the
    // parent's turn about z makes world y; the parent's scale does not
    // stretch the step.
    child.Translate({0, 0, 1});
    // The child starts at the parent's position (1, 0, 0). A step stretched by the parent's scale
    // would end at (1, 2, 0) instead.
    ExpectNear(child.Position(), {1, 1, 0});
    child.Rotate({30, 0, 90});
    // The new rotation is multiplied on the right, which makes it act about the child's own axes.
    ExpectSameRotation(child.LocalRotation(), Quaternion::AngleAxis(90, {0, 1, 0}) * Quaternion::Euler(30, 0, 90));
    ExpectSameRotation(Quaternion::Euler(30, 0, 90), Quaternion::AngleAxis(30, {1, 0, 0}) * Quaternion::AngleAxis(90, {0, 0, 1}));
}

TEST_F(TransformTest, ReparentingKeepsWorldOrLocalPlacement) {
    struct Case {
        bool worldPositionStays;
        Vector3 localAfter;
        Vector3 worldAfter;
    };
    // A root at (3, 0, 0) moved under the parent of the fixture.
    for (const Case& c : {Case{true, {0, -1, 0}, {3, 0, 0}}, Case{false, {3, 0, 0}, {1, 6, 0}}}) {
        SCOPED_TRACE(c.worldPositionStays);
        Transform& parent = Parent();
        Transform& child = SceneObject::Create("Child").GetTransform();
        child.SetLocalPosition({3, 0, 0});
        // Keeping the world placement turns the offset (2, 0, 0) from the parent back to (0, -2,
        // 0) and halves it to (0, -1, 0). Keeping the local one sends (3, 0, 0) through scale and
        // turn to (0, 6, 0), then to (1, 6, 0).
        child.SetParent(&parent, c.worldPositionStays);
        ExpectNear(child.LocalPosition(), c.localAfter);
        ExpectNear(child.Position(), c.worldAfter);
        ExpectNear(child.LossyScale(), c.worldPositionStays ? Vector3{1, 1, 1} : Vector3{2, 2, 2});

        // Back to the root keeping the world placement.
        const Vector3 world = child.Position();
        child.SetParent(nullptr);
        ExpectNear(child.LocalPosition(), world);
        EXPECT_EQ(child.Parent(), nullptr);
    }
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndCyclesAreRefused) {
    Transform& root = SceneObject::Create("Root").GetTransform();
    Transform& a = SceneObject::Create("A").GetTransform();
    Transform& b = SceneObject::Create("B").GetTransform();
    Transform& c = SceneObject::Create("C").GetTransform();
    for (Transform* t : {&a, &b, &c}) t->SetParent(&root);
    // Detaching and attaching again puts a child last, so the order becomes a, c, b.
    b.SetParent(nullptr);
    b.SetParent(&root);
    ASSERT_EQ(root.ChildCount(), 3u);
    EXPECT_EQ(&root.GetChild(0), &a);
    EXPECT_EQ(&root.GetChild(1), &c);
    EXPECT_EQ(&root.GetChild(2), &b);
    EXPECT_EQ(root.Find("C"), &c);
    EXPECT_EQ(root.Find("Missing"), nullptr);
    EXPECT_THROW(root.GetChild(3), Framework::ArgumentOutOfRangeException);

    EXPECT_THROW(root.SetParent(&a), Framework::ArgumentException);
    EXPECT_THROW(a.SetParent(&a), Framework::ArgumentException);
    Transform& asset = SceneObject::CreateTemplate("Asset").GetTransform();
    EXPECT_THROW(asset.SetParent(&root), Framework::InvalidOperationException);
    // The refused calls must leave the hierarchy as it was.
    EXPECT_EQ(a.Parent(), &root);
}

}  // namespace
}  // namespace EngineTest
