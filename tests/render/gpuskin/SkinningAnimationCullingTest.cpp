/*
 * Tests frustum culling at two levels: the box and plane arithmetic by itself, and the system that
 * turns it into renderer visibility. The arithmetic is compared with a Python reference and with
 * boxes placed exactly on a plane. The system tests publish a camera singleton, update the world
 * and read the visible flag of renderer entities. That flag depends on the animated entity which
 * the renderer points to, on its world box and on its active flag.
 */
#include "render/gpuskin/ecs/SkinningAnimationCullingSystem.h"

#include "framework/base/Exceptions.h"

#include "render/gpuskin/EntityFixture.h"
#include "support/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace Framework::GPUSkinning::Testing {
namespace {

using ECS::SkinningAnimationActive;
using ECS::SkinningAnimationCullingMainCamera;
using ECS::SkinningAnimationCullingSystem;
using ECS::SkinningAnimationCullingSystemPlanes;
using ECS::SkinningAnimationCullingVisible;
using ECS::SkinningAnimationRenderBounds;
using ECS::SkinningAnimationRenderer;
using ECS::SkinningAnimationWorldBounds;
using Engine::Entities::LocalToWorld;

// A failing script fails the calling test without stopping it. Parsing is told not to throw, so
// unreadable output gives a discarded JSON value instead of an exception.
nlohmann::json Reference(const std::string& what) {
    const auto result = Framework::Testing::RunCommand("/usr/bin/python3 '" CORVEL_RENDER_TEST_DIR
                                                       "/gpuskin/culling_reference.py' " + what);
    EXPECT_EQ(result.status, 0);
    return nlohmann::json::parse(result.output, nullptr, false);
}

Engine::Vector3 V(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// The reference writes matrices row by row, so the outer index is the row; swapping the two would
// transpose every case.
Engine::Matrix4x4 RowsToMatrix(const nlohmann::json& rows) {
    Engine::Matrix4x4 m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m(r, c) = rows[r][c].get<float>();
    }
    return m;
}

// An axis-aligned cube of planes |x|, |y|, |z| <= 10.
SkinningAnimationCullingSystemPlanes Cube() {
    SkinningAnimationCullingSystemPlanes planes;
    // Opposite normals in pairs, each with distance 10, put the origin 10 units inside every
    // plane.
    const Engine::Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
        planes.GetNormal(i) = normals[i];
        planes.GetDistance(i) = 10;
    }
    return planes;
}

// The second part of a box is its extents, which are half sizes measured from the centre, both in
// the input and in the expected result.
TEST(SkinningAnimationCullingTest, WorldBoxesEncloseTheTransformedCornersAsTheReference) {
    const auto cases = Reference("boxes");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        const Engine::Bounds world = SkinningAnimationCullingSystem::TransformBounds(
            RowsToMatrix(c["matrix"]), {V(c["center"]), V(c["extents"])});
        const Engine::Vector3 center = V(c["expectCenter"]), extents = V(c["expectExtents"]);
        EXPECT_NEAR(world.center.x, center.x, 1e-4f);
        EXPECT_NEAR(world.center.y, center.y, 1e-4f);
        EXPECT_NEAR(world.center.z, center.z, 1e-4f);
        EXPECT_NEAR(world.extents.x, extents.x, 1e-4f);
        EXPECT_NEAR(world.extents.y, extents.y, 1e-4f);
        EXPECT_NEAR(world.extents.z, extents.z, 1e-4f);
    }
}

TEST(SkinningAnimationCullingTest, PublishedPlanesClassifyPointsAsTheClipSpaceTest) {
    const auto reference = Reference("frustum");
    const auto camera = SkinningAnimationCullingMainCamera::FromViewProjection(RowsToMatrix(reference["matrix"]));
    SkinningAnimationCullingSystemPlanes planes;
    // The normals must have unit length, or w would not be a distance and box extents could not be
    // measured against it.
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(std::sqrt(camera[i].x * camera[i].x + camera[i].y * camera[i].y + camera[i].z * camera[i].z), 1,
                    1e-5f);
        planes.GetNormal(i) = {camera[i].x, camera[i].y, camera[i].z};
        planes.GetDistance(i) = camera[i].w;
    }
    int inside = 0;
    for (const auto& point : reference["points"]) {
        // The expected answer comes from the reference, so the planes are checked against a
        // separate way of deciding the same question.
        const bool expected = point["inside"];
        // A point is a box without extents.
        EXPECT_EQ(SkinningAnimationCullingSystem::IsVisible(planes, {V(point["p"]), {}}), expected);
        inside += expected;
    }
    // Guards against a point set that lies almost wholly outside, which a test that hides
    // everything would pass.
    EXPECT_GT(inside, 100);
}

// A box is hidden only when it lies entirely beyond one plane, and contact still counts as
// visible. With its centre at x = 12, extents of 2 reach back to 10 and touch, while 1.999 stops
// at 10.001 and is hidden. A box around the whole frustum stays visible although none of its
// corners is inside.
TEST(SkinningAnimationCullingTest, BoxesTouchingOrStraddlingAPlaneStayVisible) {
    const auto planes = Cube();
    struct Case {
        Engine::Bounds box;
        bool visible;
    };
    for (const Case& c : {Case{{{12, 0, 0}, {2, 1, 1}}, true},      // touches x = 10 from inside
                          Case{{{12, 0, 0}, {1.999f, 1, 1}}, false},
                          Case{{{10, 0, 0}, {1, 1, 1}}, true},      // straddles
                          Case{{{0, -30, 0}, {1, 1, 1}}, false},
                          Case{{{0, 0, 0}, {50, 50, 50}}, true},    // holds the whole frustum
                          Case{{{0, 0, -11}, {0, 0, 1}}, true}}) {
        EXPECT_EQ(SkinningAnimationCullingSystem::IsVisible(planes, c.box), c.visible)
            << c.box.center.x << " " << c.box.center.y << " " << c.box.center.z;
    }
}

// Index access and the named members must refer to the same storage. The indices checked are 0 for
// left, 2 for down, 3 for up, 4 for near and 5 for far.
TEST(SkinningAnimationCullingTest, PlaneAccessorsFollowTheOrder) {
    SkinningAnimationCullingMainCamera camera;
    for (int i = 0; i < 6; ++i) camera[i] = {static_cast<float>(i), 0, 0, 0};
    EXPECT_EQ(camera.Left.x, 0);
    EXPECT_EQ(camera.Up.x, 3);
    EXPECT_EQ(camera.Far.x, 5);
    SkinningAnimationCullingSystemPlanes planes;
    planes.GetDistance(4) = 2;
    planes.GetNormal(2) = {0, 1, 0};
    EXPECT_EQ(planes.NearDistance, 2);
    EXPECT_EQ(planes.DownNormal, (Engine::Vector3{0, 1, 0}));
    // Six is one past the last plane and must throw rather than read beyond the array.
    EXPECT_THROW(camera[6], Framework::IndexOutOfRangeException);
}

class SkinningAnimationCullingSystemTest : public ::testing::Test {
protected:
    SkinningAnimationCullingSystemTest() {
        // The culling system runs inside its group, and the group is what the world updates.
        group = &world.AddSystem<ECS::RenderCullingSystemGroup>();
        group->AddSystem<SkinningAnimationCullingSystem>(world);
    }
    // An animated entity at `position` with a unit box, and one renderer.
    Entity AddAnimated(Engine::Vector3 position, bool active = true) {
        const Entity a = world.CreateEntity();
        world.AddComponent(a, LocalToWorld{Engine::Matrix4x4::TRS(position, {}, {1, 1, 1})});
        world.AddComponent(a, SkinningAnimationRenderBounds{{{}, {1, 1, 1}}});
        // The world box and the visibility flag start at their defaults, so a test can tell
        // whether the system has written them.
        world.AddComponent<SkinningAnimationWorldBounds>(a);
        world.AddComponent<SkinningAnimationCullingVisible>(a);
        world.AddComponent(a, SkinningAnimationActive{active, active});
        return a;
    }
    Entity AddRenderer(Entity animated) {
        const Entity r = world.CreateEntity();
        // The renderer's visible flag isn't set here; the tests rely on it starting as true.
        world.AddComponent(r, SkinningAnimationRenderer{animated});
        return r;
    }
    bool Visible(Entity renderer) { return world.GetComponent<SkinningAnimationRenderer>(renderer).visible; }

    World world;
    ECS::RenderCullingSystemGroup* group = nullptr;
};

// Each renderer stands for one outcome: in view, behind the camera, inactive, pointing to a
// destroyed entity, or pointing to one without the active component. Only the first kind may be
// visible.
TEST_F(SkinningAnimationCullingSystemTest, RenderersFollowTheirAnimatedEntitysBoxAndActiveFlag) {
    SkinningAnimationCullingMainCamera::Publish(
        world, Engine::Matrix4x4::Perspective(60, 1, 0.5f, 100) *
                   Engine::Matrix4x4::TRS({}, {}, {1, 1, 1}));  // camera at the origin looking down -z
    const Entity seen = AddAnimated({0, 0, -10});
    const Entity behind = AddAnimated({0, 0, 10});
    const Entity inactive = AddAnimated({0, 0, -10}, false);
    // Two renderers on one animated entity must both get its result.
    const Entity r1 = AddRenderer(seen), r2 = AddRenderer(seen);
    const Entity r3 = AddRenderer(behind);
    const Entity r4 = AddRenderer(inactive);
    const Entity gone = AddAnimated({0, 0, -10});
    const Entity r5 = AddRenderer(gone);
    // Destroyed after its renderer was linked, so the renderer holds a stale handle. It must end
    // up hidden, and the lookup must not fail.
    world.DestroyEntity(gone);
    const Entity noFlag = AddAnimated({0, 0, -10});
    world.RemoveComponent<SkinningAnimationActive>(noFlag);
    const Entity r6 = AddRenderer(noFlag);

    world.Update();
    EXPECT_TRUE(Visible(r1));
    EXPECT_TRUE(Visible(r2));
    EXPECT_FALSE(Visible(r3));
    EXPECT_FALSE(Visible(r4));
    EXPECT_FALSE(Visible(r5));
    EXPECT_FALSE(Visible(r6));
    // The entity's own flag reflects the box test alone. The active flag comes in only when the
    // result is passed on to the renderer.
    EXPECT_TRUE(world.GetComponent<SkinningAnimationCullingVisible>(inactive).Visible);
    const auto& box = world.GetComponent<SkinningAnimationWorldBounds>(seen).Value;
    EXPECT_EQ(box.center, (Engine::Vector3{0, 0, -10}));

    // Moving the box out of view hides it on the next frame.
    world.GetComponent<LocalToWorld>(seen).Value = Engine::Matrix4x4::TRS({0, 0, 10}, {}, {1, 1, 1});
    world.Update();
    EXPECT_FALSE(Visible(r1));
}

// Each step first sets a state opposite to what a run would produce, so an unchanged value proves
// that the system did not run.
TEST_F(SkinningAnimationCullingSystemTest, WithoutTheCameraSingletonNothingRuns) {
    const Entity animated = AddAnimated({0, 0, 10});
    const Entity renderer = AddRenderer(animated);
    world.Update();
    EXPECT_TRUE(Visible(renderer));
    // The entity stands at z = 10, so a centre still at the origin means that no world box was
    // written.
    EXPECT_EQ(world.GetComponent<SkinningAnimationWorldBounds>(animated).Value.center, Engine::Vector3{});

    // Starts from hidden with the box moved into view, so the true result below can only come from
    // the system.
    world.GetComponent<SkinningAnimationRenderer>(renderer).visible = false;
    SkinningAnimationCullingMainCamera::Publish(world, Engine::Matrix4x4::Perspective(60, 1, 0.5f, 100));
    world.GetComponent<LocalToWorld>(animated).Value = Engine::Matrix4x4::TRS({0, 0, -10}, {}, {1, 1, 1});
    world.Update();
    EXPECT_TRUE(Visible(renderer));
    // With the singleton gone the flag keeps its false value although the box is still in view, so
    // the system stops again after having run.
    world.DestroySingleton<SkinningAnimationCullingMainCamera>();
    world.GetComponent<SkinningAnimationRenderer>(renderer).visible = false;
    world.Update();
    EXPECT_FALSE(Visible(renderer));
}

}  // namespace
}  // namespace Framework::GPUSkinning::Testing
