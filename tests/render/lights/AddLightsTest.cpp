/*
 * Runs the additional-light controller and the day and night components in a small scene and reads
 * back what they produce. Lights are activated once they are set up, then a frame or a direct
 * RefreshLightData gives them slots in flat arrays and writes slot numbers into a grid of cells
 * over a rectangle on the ground. Slots 0 to 3 are for spots and points start at 4. The later
 * tests set a day weight or a list of particles, run a frame and compare the blended colours.
 */
#include "platform/engine/object/Light.h"
#include "platform/engine/object/ParticleSystem.h"
#include "platform/engine/object/Renderer.h"
#include "render/lights/CRAddLightsCtr.h"
#include "render/lights/DayNight.h"
#include "render/scene/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Defined with the allocation functions of this test program.
long CountedAllocations();

namespace Corvel::SceneRenderer {
namespace {

using Engine::Rendering::ShaderGlobals;
using Engine::Rendering::ShaderProperty;
using ::testing::ElementsAre;
using ::testing::Pointwise;

// The position an unused spot slot holds. The w parts of slots 0 to 2 are also overwritten with
// the first spot's direction, so a test with a spot present compares only x.
constexpr Engine::Vector4 kEmptyPosition{-1000000, -1000000, -1000000, -1000000};

class AddLightsTest : public Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        scene = &NewScene("scene");
        Engine::SceneObject& env = Child(*scene, "env");
        environment = &env.AddComponent<CREnvironment>();
        controller = &Child(*environment, "lights").AddComponent<CRAddLightsCtr>();
        // The scene is enabled last, when the environment and the controller already hang below
        // it.
        Enable(*scene);
    }
    CRAddLight& AddLight(AddLightType role, Engine::Vector3 position, float range,
                         Engine::LightType type = Engine::LightType::Point) {
        Engine::SceneObject& object = Engine::SceneObject::Create("light" + std::to_string(++mCount));
        // The object stays inactive until the role, type and range are set, so that activation
        // meets a finished light and not one with default values.
        object.SetActive(false);
        object.GetTransform().SetPosition(position);
        auto& light = object.AddComponent<Engine::Light>();
        light.SetType(type);
        light.SetRange(range);
        auto& added = object.AddComponent<CRAddLight>();
        added.addLightType = role;
        object.SetActive(true);
        return added;
    }
    // Rectangle (0, 0)..(6, 6): cells one unit wide.
    void UnitCells() {
        // The low corner stays at the origin. Both markers must be in place before
        // RefreshImportantRect, which turns them into the rectangle; six units over six cells give
        // the width of one.
        controller->importantRectMinPos = &Engine::SceneObject::Create("min").GetTransform();
        controller->importantRectMaxPos = &Engine::SceneObject::Create("max").GetTransform();
        controller->importantRectMaxPos->SetPosition({6, 0, 6});
        controller->RefreshImportantRect();
    }
    // Rows 0 and 1 of a cell list the slots of outer points and rows 2 and 3 those of inner
    // points, four to a row. The last element, (3, 3), is kept for a vertex spot, so inner points
    // have seven places.
    const Engine::Matrix4x4& Cell(int cx, int cz) const {
        return controller->arrays.rectLightInfo[static_cast<std::size_t>(CaculateArrayIndex(cx, cz))];
    }
    // The four parts count the used places of the four rows: nine outer points in one cell give
    // (4, 4, 0, 0), eight inner ones (0, 0, 4, 3).
    const Engine::Vector4& Count(int cx, int cz) const {
        return controller->arrays.rectLightCount[static_cast<std::size_t>(CaculateArrayIndex(cx, cz))];
    }

    CRScene* scene = nullptr;
    CREnvironment* environment = nullptr;
    CRAddLightsCtr* controller = nullptr;

private:
    int mCount = 0;
};

TEST_F(AddLightsTest, WithNoLightsTheSpotSlotsAreEmptyAndTheGridZero) {
    Frames();
    const auto positions = ShaderGlobals::GetVectorArray(ShaderProperty::ToId("_Custom_AdditionalLightsPosition"));
    ASSERT_EQ(positions.size(), 48u);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(positions[static_cast<std::size_t>(n)], kEmptyPosition);
        EXPECT_EQ(controller->arrays.attenuation[static_cast<std::size_t>(n)], (Engine::Vector4{0, 1, 0, 1}));
    }
    for (const auto& cell : ShaderGlobals::GetMatrixArray(ShaderProperty::ToId("_Custom_AdditionRectLightInfo")))
        for (float v : cell.m) EXPECT_EQ(v, 0);
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("_CUSTOM_ADD_LIGHT_RECT_SPOT"));
    // No corner markers are set here, so the rectangle takes its fallback values.
    EXPECT_EQ(ShaderGlobals::GetVector(ShaderProperty::ToId("_Custom_AdditionalLightRect")),
              (Engine::Vector4{-1000, -1000, 1000, 1000}));
    EXPECT_EQ(ShaderGlobals::GetVector(ShaderProperty::ToId("_Custon_LIGHTING_PARAM0"))->x, 0.3f);
}

TEST_F(AddLightsTest, APixelSpotTakesSlotZeroAndAnOuterPointSlotFour) {
    CRAddLight& spot = AddLight(AddLightType::_PixSpot, {1, 2, 3}, 5, Engine::LightType::Spot);
    spot.GetTransform().SetEulerAngles({90, 0, 0});  // pointing down
    // The grid assertions below fit six cells across 1000 units from -1000, each about 166.67
    // wide. The light at -500 is then exactly on the edge between cells 2 and 3, and its range of
    // 10 reaches into both but not into cell 1.
    CRAddLight& point = AddLight(AddLightType::_Point_Outer, {-500, 0, -500}, 10);
    point.GetComponent<Engine::Light>()->SetColor({0.5f, 1, 0, 1});
    point.GetComponent<Engine::Light>()->SetIntensity(2);
    Frames();
    EXPECT_EQ(spot.index, 0);
    EXPECT_EQ(point.index, 4);
    // The engine light is switched off while the controller draws the spot in its place.
    EXPECT_FALSE(spot.GetComponent<Engine::Light>()->Enabled());
    const auto& a = controller->arrays;
    EXPECT_EQ(a.position[0].x, 1);
    EXPECT_EQ(a.position[4].x, -500);
    // The spot's direction, back toward the light, in the w of entries 0..3.
    EXPECT_NEAR(a.position[0].w, 0, 1e-6);
    EXPECT_NEAR(a.position[1].w, 1, 1e-6);
    EXPECT_NEAR(a.position[2].w, 0, 1e-6);
    EXPECT_EQ(a.position[3].w, 0);
    // The colour is made linear before it is multiplied by the intensity: 0.5 becomes 0.2140411,
    // then doubles. The w is the sum of the channels, 0.428 + 2 + 0.
    EXPECT_NEAR(a.color[4].x, 2 * 0.2140411f, 1e-6);
    EXPECT_EQ(a.color[4].y, 2);
    EXPECT_NEAR(a.color[4].w, 2 * 0.2140411f + 2, 1e-6);
    EXPECT_EQ(Cell(3, 3)(0, 0), 4);
    EXPECT_EQ(Count(3, 3), (Engine::Vector4{1, 0, 0, 0}));
    EXPECT_EQ(Cell(2, 2)(0, 0), 4) << "its range box reaches across x and z 2..3";
    EXPECT_EQ(Count(1, 3), (Engine::Vector4{}));
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("_CUSTOM_ADD_LIGHT_RECT_SPOT"));

    // Disabling the component gives the engine light back at once and leaves bRegister set. The
    // shader keyword and the slot are checked after the next frame.
    spot.SetEnabled(false);
    EXPECT_TRUE(spot.GetComponent<Engine::Light>()->Enabled());
    EXPECT_TRUE(spot.bRegister);
    Frames();
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("_CUSTOM_ADD_LIGHT_RECT_SPOT"));
    EXPECT_EQ(controller->arrays.position[0], kEmptyPosition);
}

TEST_F(AddLightsTest, ACellTakesEightOuterPointsAndAFullCellEndsItsColumn) {
    UnitCells();
    std::vector<CRAddLight*> fillers;
    // These nine take slots 4 to 12, and with a range of 0.1 each stays inside cell (2, 2).
    for (int i = 0; i < 9; ++i) fillers.push_back(&AddLight(AddLightType::_Point_Outer, {2.5f, 0, 2.5f}, 0.1f));
    // Its box spans x 2.1 to 3.9 and z 1.6 to 3.4. The walk goes along z for each x: at x = 2 it
    // enters cell 1, finds cell 2 full and stops there, then starts afresh at x = 3. It has to be
    // added last so that the cell is already full.
    CRAddLight& crossing = AddLight(AddLightType::_Point_Outer, {3, 0, 2.5f}, 0.9f);  // cells (2..3, 1..3)
    controller->RefreshLightData();
    EXPECT_EQ(Count(2, 2), (Engine::Vector4{4, 4, 0, 0}));
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Cell(2, 2)(k > 3 ? 1 : 0, k % 4), 4 + k) << k;
    EXPECT_EQ(fillers[8]->index, 12) << "it has a slot, just no place in the cell";
    EXPECT_EQ(crossing.index, 13);
    EXPECT_EQ(Cell(2, 1)(0, 0), 13);
    EXPECT_EQ(Count(2, 3), (Engine::Vector4{})) << "the column ended at the full cell";
    for (int cz = 1; cz <= 3; ++cz) {
        EXPECT_EQ(Cell(3, cz)(0, 0), 13) << cz;
        EXPECT_EQ(Count(3, cz), (Engine::Vector4{1, 0, 0, 0})) << cz;
    }
}

TEST_F(AddLightsTest, InnerPointsAndVertexSpotsUseTheirOwnRowsAndBordersClamp) {
    UnitCells();
    // Positions far outside clamp to the last cell, (5, 5). The eight points take slots 4 to 11,
    // but the cell has room for seven, so its last entry is slot 10.
    for (int i = 0; i < 8; ++i) AddLight(AddLightType::_Point_Inner, {500, 0, 500}, 0.5f);
    AddLight(AddLightType::_VertexSpot, {-50, 0, 0.5f}, 0.2f, Engine::LightType::Spot);
    controller->RefreshLightData();
    EXPECT_EQ(Count(5, 5), (Engine::Vector4{0, 0, 4, 3}));
    EXPECT_EQ(Cell(5, 5)(2, 0), 4);
    EXPECT_EQ(Cell(5, 5)(3, 2), 10);
    EXPECT_EQ(Cell(5, 5)(3, 3), 0);
    // The cell holds 1 for this spot although its position is stored in slot 2.
    EXPECT_EQ(Cell(0, 0)(3, 3), 1) << "the vertex spot, clamped to the border cell";
    EXPECT_EQ(controller->arrays.position[2].x, -50);
}

TEST_F(AddLightsTest, ExtraSpotsAndLightsWithoutAComponentAreLeftOut) {
    std::vector<CRAddLight*> spots;
    // There are two slots for pixel spots, so the third is left out. The warning must appear once
    // over the two frames, not once in each.
    for (int i = 0; i < 3; ++i) spots.push_back(&AddLight(AddLightType::_PixSpot, {0, 0, 0}, 1, Engine::LightType::Spot));
    CRAddLight& gone = AddLight(AddLightType::_Point_Outer, {-500, 0, -500}, 10);
    CRAddLight& point = AddLight(AddLightType::_Point_Outer, {-500, 0, -500}, 10);
    // A light that has lost its engine component uses up no slot, which is why the next point gets
    // 4 and not 5.
    Engine::Destroy(gone.GetComponent<Engine::Light>());
    Frames(2);
    EXPECT_EQ(spots[1]->index, 1);
    // The vertex-spot slots stay empty; their w carry the first spot's direction.
    EXPECT_EQ(controller->arrays.position[2].x, kEmptyPosition.x);
    EXPECT_EQ(controller->arrays.color[2], (Engine::Vector4{}));
    // An unrotated spot points along +z; turned back toward the light, its z is -1, and that is
    // the part stored in the w of slot 2.
    EXPECT_NEAR(controller->arrays.position[2].w, -1, 1e-6);
    EXPECT_EQ(point.index, 4);
    EXPECT_EQ(Count(3, 3), (Engine::Vector4{1, 0, 0, 0}));
    int warnings = 0;
    for (const auto& m : console) warnings += m.condition.find("spot role") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(AddLightsTest, AZeroSizedImportantRectangleFallsBackAndRangeZeroStaysFinite) {
    controller->importantRectMinPos = &Engine::SceneObject::Create("min").GetTransform();
    controller->importantRectMaxPos = &Engine::SceneObject::Create("max").GetTransform();
    // The rectangle has depth but no width. Cells of width zero could not be used to divide a
    // position, so the fallback values apply.
    controller->importantRectMaxPos->SetPosition({0, 0, 6});
    controller->RefreshImportantRect();
    EXPECT_EQ(controller->_Custom_AdditionalLightRect, (Engine::Vector4{-1000, -1000, 1000, 1000}));
    Engine::Vector4 attenuation{0, 0, 0, 1};
    GetPunctualLightDistanceAttenuation(0, attenuation);
    // 10000 is 1 / 0.0001, a finite value where one over the square of zero would be infinite. The
    // y below is 1 / 0.36.
    EXPECT_EQ(attenuation.x, 10000);
    EXPECT_NEAR(attenuation.y, 2.7777778, 1e-5);
    // The nearest point of the box is at x = 1, exactly one radius away, and touching counts as a
    // hit. At 2.01 the gap is larger than the radius.
    EXPECT_TRUE(AABBIntersectsSphere({0, 0, 0}, {1, 1, 1}, {2, 0.5f, 0.5f}, 1));
    EXPECT_FALSE(AABBIntersectsSphere({0, 0, 0}, {1, 1, 1}, {2.01f, 0.5f, 0.5f}, 1));
}

TEST_F(AddLightsTest, RefreshingTheLightDataAllocatesNothing) {
    UnitCells();
    for (int i = 0; i < 20; ++i) AddLight(AddLightType::_Point_Outer, {0.5f * i, 0, 3}, 1);
    AddLight(AddLightType::_PixSpot, {1, 1, 1}, 3, Engine::LightType::Spot);
    // The first refresh runs before the count is taken, so buffers that grow on first use do not
    // spoil the result.
    controller->RefreshLightData();
    const long before = CountedAllocations();
    for (int i = 0; i < 10; ++i) controller->RefreshLightData();
    EXPECT_EQ(CountedAllocations(), before);
}

class DayNightTest : public AddLightsTest {};

TEST_F(DayNightTest, LightsAndMaterialsBlendByTheDayTimeWeight) {
    Engine::SceneObject& lamp = Engine::SceneObject::Create("lamp");
    lamp.SetActive(false);
    auto& light = lamp.AddComponent<Engine::Light>();
    auto& ctr = lamp.AddComponent<CRLightDayNightCtr>();
    ctr.dayColor = {1, 1, 1, 1};
    ctr.nightColor = {0, 0.2f, 0.4f, 0};
    auto& renderer = lamp.AddComponent<Engine::MeshRenderer>();
    auto material = std::make_shared<Engine::Material>("glass", "Lit");
    renderer.SetSharedMaterials({material});
    auto& main = lamp.AddComponent<CRMainColorDayNightCtr>();
    main.dayColor = {1, 0, 0, 1};
    main.nightColor = {0, 0, 1, 1};
    main.alphaForAnimation = 0.4f;
    lamp.SetActive(true);
    struct Case {
        float weight;
        Engine::Color light;
        Engine::Color base;
    };
    // At weight 0.25 the green of the light is 0.25 * 1 + 0.75 * 0.2 = 0.4. The material's alpha
    // is alphaForAnimation, 0.4, and not a blend of the two alphas of 1. Weights 3 and -1 act as 1
    // and 0.
    const Case cases[] = {{0.25f, {0.25f, 0.4f, 0.55f, 0.25f}, {0.25f, 0, 0.75f, 0.4f}},
                          {3, {1, 1, 1, 1}, {1, 0, 0, 0.4f}},
                          {-1, {0, 0.2f, 0.4f, 0}, {0, 0, 1, 0.4f}}};
    for (const Case& c : cases) {
        environment->SetDayTimeWeight(c.weight);
        Frames();
        EXPECT_EQ(light.Color(), c.light) << c.weight;
        EXPECT_EQ(material->GetColor("_BaseColor"), c.base) << c.weight;
    }
    // The last case left the light at its night colour, so the return to the day colour is a
    // visible change.
    Engine::Destroy(&scene->GetSceneObject());
    Frames(2);
    EXPECT_EQ(light.Color(), ctr.dayColor) << "without a controller: the day colour";
}

TEST_F(DayNightTest, AParticleFlashFadesWithItsParticlesLife) {
    Engine::SceneObject& flash = Engine::SceneObject::Create("flash");
    flash.SetActive(false);
    auto& particles = flash.AddComponent<Engine::ParticleSystem>();
    // The listener keeps room for three particles from its activation on, which matters when the
    // limit is raised at the end.
    particles.SetMaxParticles(3);
    auto& light = flash.AddComponent<Engine::Light>();
    auto& listener = flash.AddComponent<ParticleListenerForLighting>();
    listener.sourceParticleSystem = &particles;
    listener.targetLight = &light;
    listener.maxColor = {1, 1, 1, 1};
    listener.minColor = {0, 0, 0, 0};
    flash.SetActive(true);
    Frames();
    EXPECT_EQ(light.Color(), listener.minColor) << "no particles";
    particles.SetLiveParticles({{1.9f, 2}, {1.9f, 2}});
    Frames();
    // Each particle has 1.9 of its 2 seconds left, and 1.9 / 2 = 0.95 of the way from black to
    // white.
    EXPECT_NEAR(light.Color().r, 0.95f, 1e-6);
    particles.SetLiveParticles({{0, 2}, {0, 2}, {0, 2}});
    Frames();
    EXPECT_EQ(light.Color(), listener.minColor) << "all dead";
    particles.SetMaxParticles(5);
    // Averaging all five would give 3 / 5 = 0.6. Only the first three are read, and they are at
    // full life, so the colour is the maximum.
    particles.SetLiveParticles({{2, 2}, {2, 2}, {2, 2}, {0, 2}, {0, 2}});
    Frames();
    EXPECT_EQ(light.Color(), listener.maxColor) << "read up to the buffer of three";
}

}  // namespace
}  // namespace Corvel::SceneRenderer
