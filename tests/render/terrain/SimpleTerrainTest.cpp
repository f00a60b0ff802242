/*
 * Tests how a terrain component turns its size, its parent's position and its parameter asset into
 * a grid of tile objects, materials and shader values. The first tests check the grid and camera
 * formulas alone. The rest switch on a prepared terrain, which snaps it to the grid, builds the
 * tiles and publishes the values, and then inspect the children and materials. SimpleTerrain
 * writes its placement to globals, while joint pieces write it to a material of their own so that
 * neighbours can coexist. The final group covers the companion that hands out material copies to
 * objects and takes them back.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/object/MeshFilter.h"
#include "render/scene/SceneFixture.h"
#include "render/terrain/SimpleJointTerrain.h"
#include "render/terrain/SimpleTerrain.h"
#include "render/terrain/TerrainIds.h"
#include "render/terrain/TerrainTiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Corvel::SceneRenderer {
namespace {

using Engine::Rendering::GlobalKind;
using Engine::Rendering::ShaderGlobals;
using Engine::Rendering::ShaderProperty;
using Engine::Vector3;
using Engine::Vector4;

// The value is rounded to a multiple of the tile size in the direction away from zero. For
// example, -40/32 = -1.25 becomes -2, giving -64, and 70/32 = 2.19 becomes 3, giving 96. Exact
// multiples and zero stay put.
TEST(TerrainGridTest, CornersSnapAwayFromZeroOntoTheTileGrid) {
    const std::pair<float, float> cases[] = {{-40, -64}, {70, 96}, {0, 0}, {64, 64}, {-64, -64}, {0.5f, 32}, {-0.5f, -32}};
    for (const auto& [value, snapped] : cases) EXPECT_EQ(TerrainTiles::SnapAwayFromZero(value, 32), snapped) << value;
    EXPECT_EQ(TerrainTiles::SnapAwayFromZero(5, 4), 8);
}

// A tile is given by its centre and half its width, so centre 132 with 16 spans 116 to 148 and
// misses the box that ends at 100. Merely touching does not count: z = 36 starts exactly at the
// edge 20 and fails, while 35.9 starts at 19.9 and passes. Counting a touch would add a needless
// row of tiles along a box edge.
TEST(TerrainGridTest, OverlapIsStrictOnEveryEdge) {
    const Vector3 min{0, 0, 0}, max{100, 0, 20};
    struct Case {
        float cx, cz;
        bool overlaps;
    };
    const Case cases[] = {{16, 16, true}, {112, 16, true}, {132, 16, false}, {-16, 16, false},
                          {16, 36, false}, {16, 35.9f, true}, {16, -16, false}, {16, -15.9f, true}};
    for (const Case& c : cases) EXPECT_EQ(TerrainTiles::Overlaps(min, max, c.cx, c.cz, 16), c.overlaps) << c.cx << "," << c.cz;
}

TEST(TerrainGridTest, AnisotropyTermsFollowTheCameraHeight) {
    SimpleTerrainParams params;
    struct Case {
        float y;
        float t, ansio, s;
    };
    // Height 60 gives t = 0.5, which puts the scale halfway between 1 and 12 (6.5) and s halfway
    // between 1 and 0.5 (0.75). Heights outside the range are clamped, so 10 behaves like 20, and
    // 200 stops at t = 1.
    const Case cases[] = {{60, 0.5f, 6.5f, 0.75f}, {10, 0, 1, 1}, {200, 1, 12, 0.5f}, {20, 0, 1, 1}};
    for (const Case& c : cases) {
        const AnsioTerms terms = params.AnsioFor(c.y, 0);
        EXPECT_FLOAT_EQ(terms.t, c.t) << c.y;
        EXPECT_FLOAT_EQ(terms.ansioScale, c.ansio) << c.y;
        EXPECT_FLOAT_EQ(terms.s, c.s) << c.y;
    }
    // The second argument is a time, and f is a phase that wraps around to stay below 1: 200 * 0.8
    // = 160, less 120 leaves 40, and 40/120 is one third.
    EXPECT_FLOAT_EQ(params.AnsioFor(60, 200).f, std::fmod(200 * 0.8f, 120.0f) / 120);
    // A maximum height of zero or less must not produce a negative or huge t. The result stays at
    // t = 0 and scale 1, even with the camera at 1000.
    params.ansioScaleCameraMaxHeight = 0;
    EXPECT_EQ(params.AnsioFor(60, 0).t, 0);
    params.ansioScaleCameraMaxHeight = -5;
    EXPECT_EQ(params.AnsioFor(1000, 0).ansioScale, 1);
}

// Shared setup for the terrain tests. Terrains are handed out switched off, so a test can still
// change fields, add markers or set the level before SetActive(true) triggers the build.
class TerrainTest : public Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        material = std::make_shared<Engine::Material>("Ground", "Terrain/Tile");
    }
    void TearDown() override {
        // The fixture lets go of its material before the base class tears down the scene.
        material.reset();
        SceneFixture::TearDown();
    }

    // A terrain (switched off) on a child of a corner object at `corner`.
    SimpleTerrain& NewTerrain(const Vector3& corner, float size = 200) {
        // The corner belongs to the parent, not to the terrain's own object, because the terrain
        // reads its position from there and moves itself onto the grid.
        Engine::SceneObject& root = Engine::SceneObject::Create("Corner");
        root.GetTransform().SetPosition(corner);
        Engine::SceneObject& object = Child(root.GetTransform(), "Terrain");
        object.SetActive(false);
        SimpleTerrain& terrain = object.AddComponent<SimpleTerrain>();
        terrain.simpleTerrainParams = std::make_shared<SimpleTerrainParams>();
        terrain._terrainMaterial = material;
        terrain._terrainSizeX = terrain._terrainSizeZ = size;
        return terrain;
    }
    static Engine::Transform& Marker(const Vector3& at) {
        Engine::SceneObject& marker = Engine::SceneObject::Create("Marker");
        marker.GetTransform().SetPosition(at);
        return marker.GetTransform();
    }
    // Gives the names in child order, which the order-sensitive matchers depend on. A missing
    // holder and an empty one both give an empty list, so a test that cares about the difference
    // has to call Find itself.
    static std::vector<std::string> Tiles(const Engine::Component& terrain, const std::string& holder) {
        std::vector<std::string> names;
        const Engine::Transform* found = terrain.GetTransform().Find(holder);
        if (found == nullptr) return names;
        for (std::size_t i = 0; i < found->ChildCount(); ++i) names.push_back(found->GetChild(i).GetSceneObject().Name());
        return names;
    }
    // Looks at the text only, so a message of another log type containing the same words would
    // match too.
    static bool Warned(const std::vector<Message>& console, const std::string& part) {
        return std::any_of(console.begin(), console.end(), [&](const Message& m) {
            return m.condition.find(part) != std::string::npos;
        });
    }

    std::shared_ptr<Engine::Material> material;
};

TEST_F(TerrainTest, EnablingSnapsTheTerrainAndBuildsTheVisibleTiles) {
    SimpleTerrain& terrain = NewTerrain({-40, 0, 70});
    terrain.GetSceneObject().SetActive(true);
    EXPECT_EQ(terrain.GetTransform().Position(), (Vector3{-64, 0, 96}));
    // From -64 to -40 + 200 in x and from 96 to 270 in z.
    EXPECT_EQ(terrain._simpleTerrainTileCountX, 7);
    EXPECT_EQ(terrain._simpleTerrainTileCountZ, 6);
    // No visible or important markers are set here, so nothing is filtered out: all 7 x 6 tiles
    // are built and all count as important.
    EXPECT_EQ(Tiles(terrain, "ImportantTiles").size(), 42u);
    EXPECT_TRUE(Tiles(terrain, "OtherTiles").empty());

    const Engine::Transform& tile = *terrain.GetTransform().Find("ImportantTiles")->Find("Tile_2_1");
    // The name carries the column and the row, and the position is the tile's centre, hence the
    // added half: -64 + 2.5 * 32 = 16 and 96 + 1.5 * 32 = 144.
    EXPECT_EQ(tile.Position(), (Vector3{-64 + 2.5f * 32, 0, 96 + 1.5f * 32}));
    EXPECT_EQ(tile.LocalScale(), (Vector3{32, 1, 32}));
    EXPECT_EQ(tile.GetSceneObject().HideFlags(), Engine::SceneObject::DontSave);
    const auto& renderer = *tile.GetComponent<Engine::MeshRenderer>();
    EXPECT_EQ(renderer.LightProbeUsage(), Engine::LightProbeUsage::Off);
    EXPECT_EQ(renderer.ShadowCastingMode(), Engine::ShadowCastingMode::Off);
    EXPECT_FALSE(renderer.ReceiveShadows());
    EXPECT_EQ(renderer.MotionVectors(), Engine::MotionVectorGenerationMode::ForceNoMotion);
    EXPECT_EQ(renderer.RenderingLayerMask(), 255u);
    EXPECT_EQ(renderer.SharedMaterial(), material);
    EXPECT_EQ(tile.GetComponent<Engine::MeshFilter>()->SharedMesh(), terrain._importantTleMesh);
    EXPECT_EQ(terrain._importantTleMesh->Bounds(), (Engine::Bounds{{0, 15, 0}, {0.6f, 15, 0.6f}}));

    const TerrainIds& ids = TerrainIds::Get();
    // The rectangle keeps the real corner, -40 and 70, plus the size of 200, while the centre
    // vector below holds the snapped corner where the tiles begin. Swapping them would shift the
    // terrain data against the tiles.
    EXPECT_EQ(ShaderGlobals::GetVector(ids.terrainRect), (Vector4{-40, 70, 160, 270}));
    EXPECT_EQ(ShaderGlobals::GetVector(ids.terrainCenter), (Vector4{-64, 0, 96, 0}));
    EXPECT_EQ(ShaderGlobals::GetVector(ids.heightFieldMin), (Vector4{30, 0, 1, 200}));
}

TEST_F(TerrainTest, TerrainLevelPicksTheResolutionsAndFades) {
    struct Case {
        int level;
        const char* important;
        const char* other;
        float blackPoint;
        bool warns;
    };
    // A level below zero gives the same result as level 0, and one that is too high gives a
    // coarser important mesh than level 2. Both log a warning and still build a terrain.
    const Case cases[] = {{0, "Fat32", "Fat12", 0.1f, false},
                          {2, "Fat16", "Fat8", 0.2f, false},
                          {7, "Fat12", "Fat8", 0.4f / 1.5f, true},
                          {-1, "Fat32", "Fat12", 0.1f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        console.clear();
        // The level is a static value read while the terrain is being enabled, so it has to be set
        // first.
        CRScene::terrainLevel = c.level;
        SimpleTerrain& terrain = NewTerrain({0, 0, 0}, 64);
        terrain.GetSceneObject().SetActive(true);
        EXPECT_EQ(terrain._importantTleMesh->Name(), c.important);
        EXPECT_EQ(terrain._otherTleMesh->Name(), c.other);
        EXPECT_FLOAT_EQ(terrain._lodAlphaBlackPointFade, c.blackPoint);
        // The second fade is what remains after taking the black point off both ends: 0.1 leaves
        // 0.8 and 0.2 leaves 0.6.
        EXPECT_FLOAT_EQ(terrain._lodAlphaBlackPointWhitePointFade, 1 - 2 * c.blackPoint);
        EXPECT_FLOAT_EQ(*material->GetFloat("_TerrainLodAlphaBlackPointFade"), c.blackPoint);
        EXPECT_EQ(material->RenderQueue(), 2400);
        // The tiles outside the important area use a second material one queue step later, so they
        // are drawn after the important ones.
        EXPECT_EQ(terrain._otherMaterial->RenderQueue(), 2401);
        EXPECT_TRUE(terrain._otherMaterial->EnableInstancing());
        EXPECT_TRUE(terrain._otherMaterial->IsKeywordEnabled("_NO_SNAP"));
        EXPECT_EQ(Warned(console, "terrain level"), c.warns);
        // Destroying the corner object takes the terrain with it, and the frame lets that finish
        // before the next level is tried.
        Engine::Destroy(&terrain.GetTransform().Parent()->GetSceneObject());
        Frames();
    }
}

TEST_F(TerrainTest, VisibleAndImportantBoxesSortTheTiles) {
    SimpleTerrain& terrain = NewTerrain({0, 0, 0});
    // The 200 wide terrain has 7 x 7 tiles. The visible box, 100 by 20, reaches columns 0 to 3 of
    // row 0, since column 3 starts at 96. The important box from 40 to 70 meets columns 1 (32 to
    // 64) and 2 (64 to 96). Columns 0 and 3 therefore go to the other holder, and the remaining 45
    // tiles are not created.
    terrain.sceneVisibleBoundMinPos = &Marker({0, 0, 0});
    terrain.sceneVisibleBoundMaxPos = &Marker({100, 0, 20});
    terrain.importantRectMinPos = &Marker({40, 0, 0});
    terrain.importantRectMaxPos = &Marker({70, 0, 10});
    terrain.GetSceneObject().SetActive(true);
    EXPECT_THAT(Tiles(terrain, "ImportantTiles"), testing::ElementsAre("Tile_1_0", "Tile_2_0"));
    EXPECT_THAT(Tiles(terrain, "OtherTiles"), testing::ElementsAre("Tile_0_0", "Tile_3_0"));
    const auto& other = *terrain.GetTransform().Find("OtherTiles")->GetChild(0).GetComponent<Engine::MeshRenderer>();
    EXPECT_EQ(other.SharedMaterial(), terrain._otherMaterial);
    EXPECT_EQ(other.GetComponent<Engine::MeshFilter>()->SharedMesh(), terrain._otherTleMesh);
}

TEST_F(TerrainTest, OutOfRangeSizesBuildNoTiles) {
    struct Case {
        int pow2;
        float size;
    };
    // The tile width is two to the power of pow2. The first two exponents are refused as such; the
    // last gives tiles of width 1 and so 90000 objects.
    const Case cases[] = {{13, 200}, {-1, 200}, {0, 300}};  // the last asks for 300 x 300 tiles
    for (const Case& c : cases) {
        console.clear();
        SimpleTerrain& terrain = NewTerrain({0, 0, 0}, c.size);
        terrain._tileSizePow2 = c.pow2;
        terrain.GetSceneObject().SetActive(true);
        // The size check comes before any holder is created, so not even an empty one is left
        // behind.
        EXPECT_EQ(terrain.GetTransform().Find("ImportantTiles"), nullptr) << c.pow2;
        EXPECT_TRUE(Warned(console, "no tiles built")) << c.pow2;
    }
}

TEST_F(TerrainTest, CameraRayDrivesTheCoverAnisotropy) {
    CRScene& scene = NewScene("Scene");
    Enable(scene);
    SimpleTerrain& terrain = NewTerrain({0, 0, 0}, 64);
    terrain.terrainPlaneY = -5;  // the plane y = 5
    terrain.GetSceneObject().SetActive(true);
    const int param = TerrainIds::Get().coverAnsioParam;

    // Horizontal: the ray never meets the plane.
    mainCamera->GetTransform().SetPosition({0, 60, 0});
    // Enabling and earlier frames may have written globals. Clearing them makes any value found
    // afterwards the work of this frame.
    ShaderGlobals::Reset();
    Frames();
    EXPECT_FALSE(ShaderGlobals::GetVector(param));
    EXPECT_EQ(scene.ansioScale, 1);

    // Looking down at 45 degrees towards +z: the hit is at (0, 5, 55).
    mainCamera->GetTransform().SetEulerAngles({45, 0, 0});
    Frames();
    // This is the scale AnsioFor gives for the camera's own height of 60, not for its distance of
    // 55 above the plane.
    EXPECT_FLOAT_EQ(scene.ansioScale, 6.5f);
    // The phase is worked out again from the engine time after the frame, so it has to match the
    // time the terrain used. The small tolerances below leave room for float rounding.
    const float f = std::fmod(Engine::Time::TimeSinceStartup() * 0.8f, 120.0f) / 120;
    const Vector4 written = *ShaderGlobals::GetVector(param);
    EXPECT_NEAR(written.x, (0 * 0.75f * 0.1f + 6 * f) * 10, 1e-4);
    // The hit position is scaled by s = 0.75 before the moving phase is added: 55 * 0.75 * 0.1 =
    // 4.125, which after the factor 10 gives 41.25 plus 60 * f.
    EXPECT_NEAR(written.y, (55 * 0.75f * 0.1f + 6 * f) * 10, 1e-3);
    EXPECT_EQ(written.z, 0);

    // Looking up: the plane is behind.
    mainCamera->GetTransform().SetEulerAngles({-45, 0, 0});
    // The value from the previous case would otherwise still be there, since a missed hit leaves
    // the global alone instead of clearing it.
    ShaderGlobals::Reset();
    Frames();
    EXPECT_FALSE(ShaderGlobals::GetVector(param));

    // Without the parameter asset nothing runs per frame.
    terrain.simpleTerrainParams.reset();
    // The camera looks down again, so a hit is possible and only the missing asset can explain the
    // absent value.
    mainCamera->GetTransform().SetEulerAngles({45, 0, 0});
    Frames();
    EXPECT_FALSE(ShaderGlobals::GetVector(param));
}

TEST_F(TerrainTest, LayersAndCoverReachMaterialsAndGlobals) {
    SimpleTerrain& terrain = NewTerrain({0, 0, 0}, 64);
    auto& params = *terrain.simpleTerrainParams;
    params.coverEnable = true;
    params._Layer_Tiling = {1, 2, 3, 4};
    params._Layer_Color1[3] = {0.5f, 0.25f, 0, 1};
    // Tiling and colour slots carry the same number as their shader property, but diffuse slot 1
    // ends up in _Layer3_Diffuse. Keep this in mind when adding textures.
    params._Layer_Diffuse[1] = Engine::Texture2D::WhiteTexture();
    params.coverColor1 = {0.2f, 0.3f, 0.4f, 1};
    terrain.GetSceneObject().SetActive(true);
    // Both materials need the full set of layer values, or the ground would look different where
    // important tiles meet the others.
    for (const Engine::Material* m : {material.get(), terrain._otherMaterial.get()}) {
        EXPECT_TRUE(m->IsKeywordEnabled("_TERRAIN_COVER_ENABLE"));
        EXPECT_EQ(m->GetFloat("_Layer2_Tiling"), 3);
        EXPECT_EQ(m->GetColor("_Layer3_Color1"), (Engine::Color{0.5f, 0.25f, 0, 1}));
        EXPECT_EQ(m->GetTexture("_Layer3_Diffuse"), Engine::Texture2D::WhiteTexture());
        EXPECT_EQ(m->GetFloat("_TerrainScale"), 64);
        EXPECT_FLOAT_EQ(*m->GetFloat("_TerrainGeoGridWidth"), 1 / 32.0f);
    }
    EXPECT_EQ(ShaderGlobals::GetColor(TerrainIds::Get().coverColor1), params.coverColor1);
    EXPECT_EQ(ShaderGlobals::GetVector(TerrainIds::Get().coverParams1), (Vector4{1, 1, 1, 0.1f}));

    SimpleTerrainParams copy;
    // Set to the opposite of the source, so the check below proves that CopyTo transfers the
    // layers but leaves the cover settings of the target alone.
    copy.coverEnable = false;
    params.CopyTo(copy);
    EXPECT_EQ(copy._Layer_Tiling, params._Layer_Tiling);
    EXPECT_EQ(copy._Layer_Diffuse[1], params._Layer_Diffuse[1]);
    EXPECT_FALSE(copy.coverEnable);
    EXPECT_EQ(copy.coverColor1, (Engine::Color{}));
}

// Position and region name come from the parent, so both components have to do nothing without
// one: no children, no globals and, for the joint piece, no material.
TEST_F(TerrainTest, WithoutParentNothingIsBuilt) {
    Engine::SceneObject& object = Engine::SceneObject::Create("Orphan");
    object.SetActive(false);
    SimpleTerrain& terrain = object.AddComponent<SimpleTerrain>();
    terrain._terrainMaterial = material;
    terrain._terrainSizeX = terrain._terrainSizeZ = 64;
    object.SetActive(true);
    EXPECT_EQ(object.GetTransform().ChildCount(), 0u);
    EXPECT_FALSE(ShaderGlobals::GetVector(TerrainIds::Get().terrainRect));

    Engine::SceneObject& jointObject = Engine::SceneObject::Create("OrphanPiece");
    jointObject.SetActive(false);
    auto& piece = jointObject.AddComponent<SimpleJointTerrain>();
    piece._terrainMaterial = material;
    jointObject.SetActive(true);
    EXPECT_EQ(jointObject.GetTransform().ChildCount(), 0u);
    EXPECT_EQ(piece.UsedMaterial(), nullptr);
}

// --- joint terrain ---------------------------------------------------------

TEST_F(TerrainTest, JointPiecesKeepTheirOwnMaterials) {
    Engine::SceneObject& regionA = Engine::SceneObject::Create("Region3");
    Engine::SceneObject& regionB = Engine::SceneObject::Create("Region4");
    regionB.GetTransform().SetPosition({64, 0, 0});
    // Builds a piece of 64 by 40 under a region. The object is switched on last, because the
    // material and tiles are made from the fields at that moment.
    const auto makePiece = [&](Engine::SceneObject& region, float minH, float maxH) -> SimpleJointTerrain& {
        Engine::SceneObject& object = Child(region.GetTransform(), "Piece");
        object.SetActive(false);
        auto& piece = object.AddComponent<SimpleJointTerrain>();
        piece._terrainMaterial = material;
        piece.simpleTerrainParams = std::make_shared<SimpleTerrainParams>();
        piece._terrainSizeX = 64;
        piece._terrainSizeZ = 40;
        piece._minHeight = minH;
        piece._maxHeight = maxH;
        object.SetActive(true);
        return piece;
    };
    SimpleJointTerrain& a = makePiece(regionA, 0, 30);
    SimpleJointTerrain& b = makePiece(regionB, -10, 50);

    ASSERT_TRUE(a.UsedMaterial());
    // The copy is named after the region and the source material, which keeps the copies of
    // different pieces apart.
    EXPECT_EQ(a.UsedMaterial()->Name(), "Region3_Ground");
    EXPECT_EQ(b.UsedMaterial()->Name(), "Region4_Ground");
    EXPECT_EQ(a.UsedMaterial()->GetVector("_TerrainHeightField_Min"), (Vector4{30, 0, 1, 64}));
    // The first number is the height range and the second its lower end: from -10 to 50 the range
    // is 60. The last is 64, not the shorter side of 40.
    EXPECT_EQ(b.UsedMaterial()->GetVector("_TerrainHeightField_Min"), (Vector4{60, -10, 1, 64}));
    EXPECT_EQ(b.UsedMaterial()->GetVector("_TerrainRect"), (Vector4{64, 0, 128, 40}));
    EXPECT_EQ(b.UsedMaterial()->GetVector("_TerrainCenter"), (Vector4{64, 0, 0, 0}));
    // The later queue is set on the copy only. The source material, shared by both pieces, keeps
    // its own queue and receives no placement values.
    EXPECT_EQ(a.UsedMaterial()->RenderQueue(), 2401);
    EXPECT_EQ(material->RenderQueue(), 2400);
    EXPECT_FALSE(material->GetVector("_TerrainHeightField_Min"));
    // No globals: neighbours must not overwrite each other.
    EXPECT_FALSE(ShaderGlobals::GetVector(TerrainIds::Get().heightFieldMin));

    // Every tile of the 2 x 2 grid, no visibility test, one material.
    const Engine::Transform& tiles = *a.GetTransform().Find("Tiles");
    // The depth of 40 needs two rows of 32, just as the width of 64 needs two columns.
    ASSERT_EQ(tiles.ChildCount(), 4u);
    for (std::size_t i = 0; i < tiles.ChildCount(); ++i) {
        const auto& renderer = *tiles.GetChild(i).GetComponent<Engine::MeshRenderer>();
        EXPECT_EQ(renderer.SharedMaterial(), a.UsedMaterial());
        EXPECT_EQ(renderer.GetComponent<Engine::MeshFilter>()->SharedMesh(), a._tileMesh);
    }
    EXPECT_EQ(tiles.Find("Tile_1_1")->Position(), (Vector3{48, 0, 48}));
    EXPECT_EQ(a._tileMesh->Name(), "Fat32");
}

// Counts live objects and materials around switching on and off, so a tile, holder or material
// copy that is not given back shows up as a difference. The second round catches leftovers that
// would only matter when enabling again.
TEST_F(TerrainTest, EnablingTwiceGivesBackEveryObjectAndMaterial) {
    SimpleTerrain& terrain = NewTerrain({-40, 0, 70});
    terrain._terrainMeshMaterials = {std::make_shared<Engine::Material>("Extra", "Terrain/Tile")};
    Engine::SceneObject& region = Engine::SceneObject::Create("Region3");
    Engine::SceneObject& pieceObject = Child(region.GetTransform(), "Piece");
    pieceObject.SetActive(false);
    auto& piece = pieceObject.AddComponent<SimpleJointTerrain>();
    piece._terrainMaterial = material;
    piece.simpleTerrainParams = std::make_shared<SimpleTerrainParams>();
    piece._terrainSizeX = piece._terrainSizeZ = 100;
    // A frame passes before the baseline is taken, so that work still pending from the setup does
    // not distort the counts.
    Frames();
    const std::size_t objects = Engine::LiveObjectCount();
    const int materials = Engine::Material::LiveCount();
    for (int round = 0; round < 2; ++round) {
        for (Engine::SceneObject* object : {&terrain.GetSceneObject(), &pieceObject}) {
            object->SetActive(true);
            Frames();
            EXPECT_GT(Engine::LiveObjectCount(), objects);
            // One extra material per component: the second terrain material, or the joint piece's
            // own copy. The extra mesh material must not be copied. One object is switched off
            // before the other goes on, so the two never add up.
            EXPECT_EQ(Engine::Material::LiveCount(), materials + 1);
            object->SetActive(false);
            Frames();
            EXPECT_EQ(Engine::LiveObjectCount(), objects);
            EXPECT_EQ(Engine::Material::LiveCount(), materials);
        }
    }
}

// Sets up a piece and a companion with five renderers, one for each way an object can be treated:
// normal, mirrored, mirrored on two axes, shadow only, and using a material the companion does not
// manage.
class ObjectMaterialsTest : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        rock = std::make_shared<Engine::Material>("Rock", "Standard");
        Engine::SceneObject& region = Engine::SceneObject::Create("Region3");
        Engine::SceneObject& pieceObject = Child(region.GetTransform(), "Piece");
        terrain = &pieceObject.AddComponent<SimpleJointTerrain>();
        Engine::SceneObject& group = Engine::SceneObject::Create("Objects");
        companion = &group.AddComponent<SimpleJointTerrainObjectMaterials>();
        companion->_terrain = terrain;
        // The duplicate and the null entry are deliberate; together the three entries must yield a
        // single record for "Rock".
        companion->_originalMaterials = {rock, rock, nullptr};
        normal = &NewObject(group, "Normal", {1, 1, 1});
        mirrored = &NewObject(group, "Mirrored", {-1, 1, 1});
        twice = &NewObject(group, "Twice", {-1, -1, 1});  // mirrored twice is not mirrored
        shadow = &NewObject(group, "Shadow", {1, 1, 1});
        // A renderer that only casts shadows is expected to keep the original material.
        shadow->SetShadowCastingMode(Engine::ShadowCastingMode::ShadowsOnly);
        other = &NewObject(group, "Other", {1, 1, 1});
        other->SetSharedMaterial(std::make_shared<Engine::Material>("Grass", "Standard"));
    }
    void TearDown() override {
        rock.reset();
        TerrainTest::TearDown();
    }
    Engine::MeshRenderer& NewObject(Engine::SceneObject& group, const char* name, const Vector3& scale) {
        Engine::SceneObject& object = Child(group.GetTransform(), name);
        object.GetTransform().SetLocalScale(scale);
        auto& renderer = object.AddComponent<Engine::MeshRenderer>();
        renderer.SetSharedMaterial(rock);
        return renderer;
    }

    std::shared_ptr<Engine::Material> rock;
    SimpleJointTerrain* terrain = nullptr;
    SimpleJointTerrainObjectMaterials* companion = nullptr;
    Engine::MeshRenderer *normal = nullptr, *mirrored = nullptr, *twice = nullptr, *shadow = nullptr, *other = nullptr;
};

TEST_F(ObjectMaterialsTest, MirroredAndNormalObjectsGetTheirOwnCopies) {
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing);
        Engine::Application::SetIsPlaying(playing);
        // Drops the copies of the previous round. Refresh keeps what it has while the number of
        // entries is unchanged, so without this the second round would test old copies.
        companion->Clear();
        companion->Refresh(&terrain->GetTransform());
        // While playing, Refresh assigns the copies itself. Otherwise the renderers have to be
        // passed in, and a null among them must be tolerated.
        if (!playing) companion->ApplyMaterials({normal, mirrored, twice, shadow, other, nullptr});
        ASSERT_EQ(companion->_runtimeMaterials.size(), 1u);
        // Slot 0 holds the original, slot 1 the copy for normal objects and slot 2 the copy for
        // mirrored ones; the others stay empty.
        const auto& slots = companion->_runtimeMaterials.at("Rock");
        EXPECT_EQ(slots[0], rock);
        ASSERT_TRUE(slots[1] && slots[2]);
        EXPECT_NE(slots[1], slots[2]);
        EXPECT_NE(slots[1], rock);
        // The copies keep the original's name, which is also the key of the map.
        EXPECT_EQ(slots[1]->Name(), "Rock");
        EXPECT_EQ(slots[2]->Name(), "Rock");
        EXPECT_TRUE(std::all_of(slots.begin() + 3, slots.end(), [](const auto& m) { return m == nullptr; }));
        EXPECT_EQ(normal->SharedMaterial(), slots[1]);
        EXPECT_EQ(twice->SharedMaterial(), slots[1]);
        EXPECT_EQ(mirrored->SharedMaterial(), slots[2]);
        EXPECT_EQ(shadow->SharedMaterial(), rock);
        EXPECT_EQ(other->SharedMaterial()->Name(), "Grass");

        // Same number of entries: nothing is rebuilt.
        const auto copy = slots[1];
        companion->Refresh(&terrain->GetTransform());
        EXPECT_EQ(companion->_runtimeMaterials.at("Rock")[1], copy);

        rock->SetFloat("_Wet", 0.5f);
        // Copies do not follow later changes to their original by themselves, so this call carries
        // them over without replacing the copies.
        companion->CopyPropertys();
        EXPECT_EQ(copy->GetFloat("_Wet"), 0.5f);

        companion->RevertMaterials({normal, mirrored, twice, shadow, other});
        EXPECT_EQ(normal->SharedMaterial(), rock);
        EXPECT_EQ(mirrored->SharedMaterial(), rock);
        EXPECT_EQ(twice->SharedMaterial(), rock);
    }
    // The playing flag is global, so it is put back for the tests that run afterwards.
    Engine::Application::SetIsPlaying(true);
}

TEST_F(ObjectMaterialsTest, DestroyingRevertsThisAndTheSiblingPieces) {
    // World / Regions / Region3 / Piece, with a sibling region holding
    // objects that share the copies.
    Engine::SceneObject& world = Engine::SceneObject::Create("World");
    Engine::SceneObject& regions = Child(world.GetTransform(), "Regions");
    terrain->GetTransform().Parent()->SetParent(&regions.GetTransform());
    // The great-grandparent of the piece is World; its children other than
    // Regions are the siblings.
    Engine::SceneObject& sibling = Child(world.GetTransform(), "Region4Objects");
    // The neighbour is outside the companion's own group, so only a search through the piece's
    // relatives can find it on destruction.
    Engine::MeshRenderer& neighbour = NewObject(sibling, "Neighbour", {1, 1, 1});

    companion->Refresh(&terrain->GetTransform());
    companion->ApplyMaterials({&neighbour});
    // Holding a reference keeps the copy alive past the companion and makes the use count at the
    // end meaningful.
    const auto copy = companion->_runtimeMaterials.at("Rock")[1];
    EXPECT_EQ(neighbour.SharedMaterial(), copy);

    Engine::Destroy(&companion->GetSceneObject());
    Frames();
    EXPECT_EQ(neighbour.SharedMaterial(), rock);
    EXPECT_EQ(copy.use_count(), 1);  // ours alone: the companion let go
}

}  // namespace
}  // namespace Corvel::SceneRenderer
