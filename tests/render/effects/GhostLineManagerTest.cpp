/*
 * Places a character in front of a main camera and checks the ghost camera, its texture and the
 * quad that displays it. Enabling the manager builds the quad's mesh, takes a temporary texture
 * and decides visibility; later frames fit the quad and the ghost's projection to the character's
 * bounds. Visibility is decided again only after an interval, so the tests step the clock with
 * care. Projections are compared with an outside reference, and live object counts show that
 * disabling gives back what enabling took.
 */
#include "render/effects/GhostLineManager.h"
#include "render/shadow/ShadowFixture.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"

#include <gmock/gmock.h>

#include <chrono>

namespace ShadowTesting {
namespace {

using namespace Engine;
using namespace Engine::Rendering;
using ::testing::ElementsAre;

class GhostLineManagerTest : public ShadowFixture {
protected:
    void SetUp() override {
        ShadowFixture::SetUp();
        main = &NewCamera("main", 0, "MainCamera");
        ghost = &NewCamera("ghost", 1);
        SceneObject& hero = SceneObject::Create("hero");
        hero.GetTransform().SetPosition({0, 0, 2});
        character = &hero.GetTransform();
        body = &hero.AddComponent<MeshRenderer>();
        // Bounds are set by hand and do not follow the transform here, so tests that move the
        // character set both.
        body->SetBounds(Bounds{{0, 0, 2}, {0.25f, 0.5f, 0.25f}});
        SceneObject& quadObject = SceneObject::Create("quad");
        quadObject.AddComponent<MeshFilter>();
        quadRenderer = &quadObject.AddComponent<MeshRenderer>();
        quadMaterial = std::make_shared<Material>("ghost", "Ghost/Outline");
        quadRenderer->SetSharedMaterials({quadMaterial});
        quad = &quadObject.GetTransform();
        // Counted after the quad's material exists, so that the fixture's own material is not
        // taken for one left behind by the manager.
        startingMaterials = Material::LiveCount();
    }
    void TearDown() override {
        // The fixture drops its own reference before the base class tears the scene down.
        quadMaterial.reset();
        ShadowFixture::TearDown();
    }

    GhostLineManager& NewManager() {
        SceneObject& object = SceneObject::Create("ghost line");
        // The object stays inactive while the fields are filled in, because enabling reads them at
        // once. Activating it afterwards runs that work with a complete set.
        object.SetActive(false);
        auto& manager = object.AddComponent<GhostLineManager>();
        manager.Character = character;
        manager.GhostRenderers = {body};
        manager.GhostCamera = ghost;
        manager.Quad = quad;
        object.SetActive(true);
        return manager;
    }
    void Step(std::chrono::milliseconds dt) {
        clock.Advance(dt);
        Engine::RunFrame();
    }
    // Valid only while the manager is enabled: disabling it clears the shared mesh, and this
    // dereferences the pointer without a check.
    const Mesh& QuadMesh() const { return *quad->GetSceneObject().GetComponent<MeshFilter>()->SharedMesh(); }

    Camera* main = nullptr;
    Camera* ghost = nullptr;
    Transform* character = nullptr;
    MeshRenderer* body = nullptr;
    MeshRenderer* quadRenderer = nullptr;
    Transform* quad = nullptr;
    std::shared_ptr<Material> quadMaterial;
};

TEST_F(GhostLineManagerTest, EnableBuildsTheQuadAndTargetsTheGhostTexture) {
    GhostLineManager& manager = NewManager();
    const Mesh& mesh = QuadMesh();
    // The two triangles share the edge between vertices 1 and 2. Vertices run bottom left, bottom
    // right, top left, top right, and the UVs follow the same order.
    EXPECT_THAT(mesh.Triangles(), ElementsAre(2, 1, 0, 3, 1, 2));
    EXPECT_THAT(mesh.UV(), ElementsAre(Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1}));
    // Until a frame has fitted the quad, the second UV set is simply a copy of the first.
    EXPECT_EQ(mesh.UV2(), mesh.UV());
    EXPECT_THAT(mesh.Vertices(), ElementsAre(Vector3{-1, -1, 0}, Vector3{1, -1, 0}, Vector3{-1, 1, 0}, Vector3{1, 1, 0}));
    ASSERT_NE(manager.m_GhostLineRT, nullptr);
    EXPECT_EQ(manager.m_GhostLineRT->Width(), 256);
    EXPECT_EQ(manager.m_GhostLineRT->Height(), 512);
    EXPECT_EQ(ghost->TargetTexture(), manager.m_GhostLineRT);
    EXPECT_EQ(quadMaterial->GetRenderTexture("_MainTex"), manager.m_GhostLineRT);
    EXPECT_TRUE(manager.m_GhostInMainCamera);
    EXPECT_TRUE(ghost->Enabled());
}

TEST_F(GhostLineManagerTest, QuadCoversTheCharactersFootprintWithOffsetsInTheSecondUVs) {
    NewManager();
    Frames();
    // Main camera at the origin looking down +z: the expanded box (extents
    // grown by 0.6) is seen face on, 2 in front.
    EngineTest::ExpectNear(quad->Position(), {0, 0, 2});
    const Mesh& mesh = QuadMesh();
    ASSERT_EQ(mesh.Vertices().size(), 4u);
    // Half sizes are the body's extents plus the margin: 0.25 + 0.6 = 0.85 across and 0.5 + 0.6 =
    // 1.1 up. Corners are relative to the quad's position, hence z = 0.
    const Vector3 expected[] = {{-0.85f, -1.1f, 0}, {0.85f, -1.1f, 0}, {-0.85f, 1.1f, 0}, {0.85f, 1.1f, 0}};
    for (int i = 0; i < 4; ++i) EngineTest::ExpectNear(mesh.Vertices()[static_cast<std::size_t>(i)], expected[i]);
    // View-space x runs along world x; the quad's centre is the origin of the offsets.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(mesh.UV2()[static_cast<std::size_t>(i)].x, expected[i].x, 1e-4f);
        EXPECT_NEAR(mesh.UV2()[static_cast<std::size_t>(i)].y, expected[i].y, 1e-4f);
    }
    // The quad's renderer takes the body's own bounds, without the 0.6 margin.
    EXPECT_EQ(quadRenderer->Bounds(), body->Bounds());

    // The reference gets the same corners in view space, where the camera looks down -z, so a
    // distance of 2 becomes z = -2.
    const Json reference = Reference({{"kind", "frustum"},
                                      {"corners", {{-0.85, -1.1, -2}, {0.85, -1.1, -2}, {-0.85, 1.1, -2}, {0.85, 1.1, -2}}},
                                      {"near", ghost->NearClipPlane()},
                                      {"far", ghost->FarClipPlane()}});
    ExpectMatrixNear(ghost->ProjectionMatrix(), reference["projection"], 1e-3f);
}

TEST_F(GhostLineManagerTest, OffCentreFitMatchesTheReference) {
    // The corners lie off centre and at two depths, so the edges depend on more than x and y: the
    // right side has a slope of 1.4 / 3 = 0.467 below but 1.4 / 2.5 = 0.56 above.
    const std::array<Vector3, 4> corners{{{0.2f, -0.4f, -3}, {1.4f, -0.4f, -3}, {0.2f, 0.9f, -2.5f}, {1.4f, 0.9f, -2.5f}}};
    const auto fitted = GhostLineManager::FitProjection(corners, 0.3f, 50);
    ASSERT_TRUE(fitted.has_value());
    Json list = Json::array();
    for (const Vector3& c : corners) list.push_back({c.x, c.y, c.z});
    const Json reference = Reference({{"kind", "frustum"}, {"corners", list}, {"near", 0.3}, {"far", 50}});
    ExpectMatrixNear(*fitted, reference["projection"], 1e-3f);
}

TEST_F(GhostLineManagerTest, CornersItCannotProjectLeaveTheProjectionAlone) {
    // One corner at z = 0 has no depth to divide by, which is enough to refuse the whole set. The
    // second set has zero width, so its left and right edges would coincide.
    const std::array<Vector3, 4> behind{{{-1, -1, 0}, {1, -1, -2}, {-1, 1, -2}, {1, 1, -2}}};
    const std::array<Vector3, 4> flat{{{0, -1, -2}, {0, -1, -2}, {0, 1, -2}, {0, 1, -2}}};
    EXPECT_FALSE(GhostLineManager::FitProjection(behind, 0.3f, 50).has_value());
    EXPECT_FALSE(GhostLineManager::FitProjection(flat, 0.3f, 50).has_value());

    NewManager();
    Frames();
    const Matrix4x4 fitted = ghost->ProjectionMatrix();
    // The character moves behind the main camera, which the ghost follows.
    character->SetPosition({0, 0, -2});
    body->SetBounds(Bounds{{0, 0, -2}, {0.25f, 0.5f, 0.25f}});
    Frames();
    // Exact equality, since a refused fit must leave the earlier matrix in place rather than
    // compute a similar one.
    EXPECT_EQ(ghost->ProjectionMatrix(), fitted);
}

TEST_F(GhostLineManagerTest, VisibilityIsDecidedOnTheSixthQuarterSecondFrame) {
    GhostLineManager& manager = NewManager();
    // This first quarter second already counts, so the fifth pass of the loop is the sixth frame.
    // There the counter reaches 1.5, the distance is checked and the counter returns to 0. Quarter
    // seconds are exact in a float, which allows the exact comparison below.
    Step(std::chrono::milliseconds(250));
    // 3.5 away: beyond the default 3.
    character->SetPosition({0, 0, 3.5f});
    std::vector<float> counters;
    std::vector<bool> enabled;
    for (int i = 0; i < 6; ++i) {
        Step(std::chrono::milliseconds(250));
        counters.push_back(manager.m_timeCounter);
        enabled.push_back(ghost->Enabled());
    }
    EXPECT_THAT(counters, ElementsAre(0.5f, 0.75f, 1.0f, 1.25f, 0.0f, 0.25f));
    EXPECT_THAT(enabled, ElementsAre(true, true, true, true, false, false));
    EXPECT_FALSE(manager.m_GhostInMainCamera);
    // No longer followed.
    const std::vector<Vector3> before = QuadMesh().Vertices();
    // The character is back within range, but the next check is not due yet, so the ghost stays
    // off. The bounds also move sideways by 0.5, so a quad that still followed them would change
    // its vertices.
    character->SetPosition({0, 0, 2.5f});
    body->SetBounds(Bounds{{0.5f, 0, 2.5f}, {0.25f, 0.5f, 0.25f}});
    Step(std::chrono::milliseconds(250));
    EXPECT_EQ(QuadMesh().Vertices(), before);
}

TEST_F(GhostLineManagerTest, WithoutRenderersOrOutsideTheViewTheGhostIsOff) {
    GhostLineManager& manager = NewManager();
    // Visibility is decided on enabling, so the manager is switched off while its inputs change
    // and then on again, with no frame in between.
    manager.SetEnabled(false);
    manager.GhostRenderers.clear();
    manager.SetEnabled(true);
    EXPECT_FALSE(ghost->Enabled());
    manager.SetEnabled(false);
    manager.GhostRenderers = {body};
    // At 2.5 the character is within the distance limit of 3 but behind the main camera, so the
    // view alone turns the ghost off.
    character->SetPosition({0, 0, -2.5f});
    manager.SetEnabled(true);
    EXPECT_FALSE(ghost->Enabled());
}

TEST_F(GhostLineManagerTest, EnablingTwiceGivesBackWhatItTook) {
    GhostLineManager& manager = NewManager();
    Frames();
    // The second round would show anything that piles up, since each enabling may add just one
    // mesh and one temporary texture to the starting counts.
    for (int i = 0; i < 2; ++i) {
        manager.SetEnabled(false);
        EXPECT_EQ(ghost->TargetTexture(), nullptr);
        EXPECT_EQ(quad->GetSceneObject().GetComponent<MeshFilter>()->SharedMesh(), nullptr);
        ExpectStartCounts();
        manager.SetEnabled(true);
        Frames();
        EXPECT_EQ(Mesh::LiveCount(), startingMeshes + 1);
        EXPECT_EQ(RenderTexture::TemporariesInUse(), startingTemporaries + 1);
    }
    manager.SetEnabled(false);
    ExpectStartCounts();
}

}  // namespace
}  // namespace ShadowTesting
