/*
 * Builds small scenes below a root object and checks how their renderers are grouped, sorted and
 * counted. Helpers add objects with chosen meshes and materials, a Refresh then collects them, and
 * the tests compare the resulting groups mostly through their key text. The objects have to exist
 * before Refresh is called. MaterialStatistic groups materials by shader state, while
 * ObjMeshStatisticUtility groups objects by mesh, material and slot and also estimates draw calls.
 */
#include "render/tools/MaterialStatistic.h"
#include "render/tools/ObjMeshStatistic.h"

#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/MeshFilter.h"
#include "platform/engine/object/ParticleSystem.h"
#include "platform/engine/object/SkinnedMeshRenderer.h"
#include "platform/engine/object/Transform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvel::SceneRenderer {
namespace {

using Engine::Material;
using Engine::Mesh;
using SortType = ObjMeshStatisticUtility::SortType;

// GoogleTest makes a new fixture object for each test, so root is fresh each time and no test sees
// the objects another one added through it.
class StatisticsTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root = &Engine::SceneObject::Create("root");
    }

    Engine::SceneObject* root = nullptr;

    // Sets the queue explicitly even for the default, so the 2000 in the expected keys does not
    // depend on what a new Material starts with.
    static std::shared_ptr<Material> NewMaterial(const std::string& name, const std::string& shader, int queue = 2000) {
        auto material = std::make_shared<Material>(name, shader);
        material->SetRenderQueue(queue);
        return material;
    }
    // Parents the object to root, because the statistics are collected from there.
    Engine::SceneObject& Under(const std::string& name) {
        Engine::SceneObject& object = Engine::SceneObject::Create(name);
        object.GetTransform().SetParent(&root->GetTransform());
        return object;
    }
    // A null mesh means no MeshFilter is added at all, which is how the tests get a renderer
    // without a mesh. The position of a material in the vector is the slot number that shows up in
    // the object keys.
    Engine::MeshRenderer& MeshObject(const std::string& name, std::shared_ptr<Mesh> mesh,
                                     std::vector<std::shared_ptr<Material>> materials) {
        Engine::SceneObject& object = Under(name);
        if (mesh) object.AddComponent<Engine::MeshFilter>().SetSharedMesh(std::move(mesh));
        auto& renderer = object.AddComponent<Engine::MeshRenderer>();
        renderer.SetSharedMaterials(std::move(materials));
        return renderer;
    }
    // Reduces the groups to their key text in list order, so one comparison checks both which
    // groups exist and how they are sorted.
    static std::vector<std::string> Keys(const std::vector<MaterialStatistic::MaterialList>& list) {
        std::vector<std::string> keys;
        for (const auto& group : list) keys.push_back(group.key.GetKeyStr());
        return keys;
    }
    static std::vector<std::string> Keys(const std::vector<ObjMeshStatisticUtility::ObjList>& list) {
        std::vector<std::string> keys;
        for (const auto& group : list) keys.push_back(group.key.GetKeyStr());
        return keys;
    }
};

TEST_F(StatisticsTest, MaterialKeyText) {
    MaterialStatistic::MaterialKey key{"Corvel/Rock", {"FOG_ON", "_NORMALMAP"}, 2450, 2};
    EXPECT_EQ(key.GetKeyStr(), "Corvel/Rock FOG_ON _NORMALMAP 2450 2");
    // A fractional cull value prints in its short form, and an empty keyword list must not leave a
    // second space behind the shader name.
    key.cull = 0.1f;
    key.keywords.clear();
    EXPECT_EQ(key.GetKeyStr(), "Corvel/Rock 2450 0.1");
    MaterialStatistic::MaterialKey other = key;
    // Equality ignores cull: 0.1 and 1 give different key text and yet compare equal, whereas
    // keywords do make a difference. Groups are looked up by the text, so two cull values still
    // form two groups.
    other.cull = 1;
    EXPECT_TRUE(key == other);
    other.keywords = {"FOG_ON"};
    EXPECT_TRUE(key != other);
}

TEST_F(StatisticsTest, MaterialsGroupByShaderStateOncePerMaterial) {
    auto rockA = NewMaterial("RockA", "Corvel/Rock");
    auto rockB = NewMaterial("RockB", "Corvel/Rock");
    // The colour is not part of the key, so this material joins the group of RockA. Keyword, queue
    // and cull are, and the materials that follow each change one of them.
    rockB->SetColor("_Color", {1, 0, 0, 1});
    auto rockFog = NewMaterial("RockFog", "Corvel/Rock");
    rockFog->EnableKeyword("FOG_ON");
    auto rockLate = NewMaterial("RockLate", "corvel/rock", 2100);
    auto rockBack = NewMaterial("RockBack", "Corvel/Rock");
    rockBack->SetFloat("_Cull", 1);
    auto alpha = NewMaterial("Leaves", "Alpha/Leaves", 3000);
    auto water = NewMaterial("Water", "Water", 1000);
    // The empty slot must be passed over, and RockA is used by the next object as well but may be
    // listed only once in its group.
    MeshObject("a", std::make_shared<Mesh>("rock"), {rockA, nullptr, rockB});
    MeshObject("b", std::make_shared<Mesh>("rock"), {rockA, rockFog, rockLate, rockBack, alpha, water});
    auto& skinned = Under("hero").AddComponent<Engine::SkinnedMeshRenderer>();
    skinned.SetSharedMaterials({NewMaterial("Hero", "Corvel/Actor")});
    Engine::SceneObject& fx = Under("fx");
    fx.AddComponent<Engine::ParticleSystem>();
    fx.AddComponent<Engine::ParticleSystemRenderer>().SetSharedMaterials({NewMaterial("Spark", "Fx/Add", 3100)});
    // This particle system is given no renderer or materials, so it must add no group to the
    // effects list.
    Under("bare").AddComponent<Engine::ParticleSystem>();

    auto& statistic = root->AddComponent<MaterialStatistic>();
    statistic.Refresh();

    const auto* plain = statistic.meshMaterialMap.Find("Corvel/Rock 2000 0");
    ASSERT_NE(plain, nullptr);
    EXPECT_THAT(plain->materials, ::testing::ElementsAre(rockA, rockB));
    EXPECT_EQ(plain->key.shaderName, "Corvel/Rock");
    // Sorted by shader name without regard to case, or corvel/rock would come after Water. Among
    // groups with the same shader name and queue the later arrival comes first: the cull group,
    // then the fog group, then the plain one.
    EXPECT_THAT(Keys(statistic.meshMaterialList),
                ::testing::ElementsAre("Alpha/Leaves 3000 0", "Corvel/Rock 2000 1", "Corvel/Rock FOG_ON 2000 0",
                                       "Corvel/Rock 2000 0", "corvel/rock 2100 0", "Water 1000 0"));
    EXPECT_THAT(Keys(statistic.skinnedMeshMaterialList), ::testing::ElementsAre("Corvel/Actor 2000 0"));
    EXPECT_THAT(Keys(statistic.vfxMeshMaterialList), ::testing::ElementsAre("Fx/Add 3100 0"));

    // A second Refresh must rebuild the result and not add to it, so the six groups stay six.
    statistic.Refresh();
    EXPECT_EQ(statistic.meshMaterialMap.Count(), 6);
    EXPECT_EQ(statistic.meshMaterialList.size(), 6u);
}

TEST_F(StatisticsTest, ObjectKeysNameTheSlotAndAMissingMesh) {
    // The key text is compared character by character, including the space after null, and other
    // tests pass the same form to Find.
    ObjMeshStatisticUtility::ObjKey key{std::make_shared<Mesh>("Tree_01"), NewMaterial("Bark", "S"), 1};
    EXPECT_EQ(key.GetKeyStr(), "[mesh == Tree_01] material [1] == Bark]");
    key.mesh = nullptr;
    EXPECT_EQ(key.GetKeyStr(), "[mesh == null ] material [1] == Bark]");
}

TEST_F(StatisticsTest, ObjectGroupsBySlotCountObjectsOnceAndKeepMeshlessGroupsLast) {
    auto tree = std::make_shared<Mesh>("Tree");
    auto bark = NewMaterial("Bark", "Corvel/Tree");
    // The same material in two slots makes two groups. The first holds both trees and the second
    // only this one, hence the sizes 2 and 1 below.
    MeshObject("tree", tree, {bark, bark});
    // Groups without a mesh go behind the others and keep their arrival order: Zed stays before
    // Alpha although its name sorts later.
    MeshObject("lostA", nullptr, {NewMaterial("Zed", "S")});
    MeshObject("lostB", nullptr, {NewMaterial("Alpha", "S")});
    MeshObject("tree2", tree, {bark});

    ObjMeshStatistic& statistic = root->AddComponent<ObjMeshStatistic>();
    statistic.Refresh(SortType::MeshName);
    ObjMeshStatisticUtility& utility = statistic.Utility();
    const auto* slot0 = utility.meshObjMap.Find("[mesh == Tree] material [0] == Bark]");
    const auto* slot1 = utility.meshObjMap.Find("[mesh == Tree] material [1] == Bark]");
    ASSERT_NE(slot0, nullptr);
    ASSERT_NE(slot1, nullptr);
    EXPECT_EQ(slot0->objs.size(), 2u);
    EXPECT_EQ(slot1->objs.size(), 1u);
    EXPECT_THAT(Keys(utility.meshObjList),
                ::testing::ElementsAre("[mesh == Tree] material [0] == Bark]", "[mesh == Tree] material [1] == Bark]",
                                       "[mesh == null ] material [0] == Zed]",
                                       "[mesh == null ] material [0] == Alpha]"));
}

TEST_F(StatisticsTest, OneObjectIsListedOncePerGroupWhateverItsRenderers) {
    auto rock = std::make_shared<Mesh>("Rock");
    auto stone = NewMaterial("Stone", "S");
    Engine::SceneObject& object = Under("rock");
    object.AddComponent<Engine::MeshFilter>().SetSharedMesh(rock);
    object.AddComponent<Engine::MeshRenderer>().SetSharedMaterials({stone});
    // The second renderer yields the same mesh, material and slot as the first, so both lead to
    // one key. The object must be entered there once, not once per renderer.
    object.AddComponent<Engine::MeshRenderer>().SetSharedMaterials({stone});
    ObjMeshStatisticUtility utility;
    utility.Refresh(SortType::DrawCount, {root});
    ASSERT_EQ(utility.meshObjList.size(), 1u);
    EXPECT_EQ(utility.meshObjList.front().objs.size(), 1u);
}

struct SortCase {
    SortType sort;
    std::vector<std::string> order;
};

// Joins the scene helpers with a parameter, so the same scene is built anew for each sort order.
class ObjectSortTest : public StatisticsTest, public ::testing::WithParamInterface<SortCase> {};

// Groups, in arrival order: B/m 1 object (queue 3000), a/M 3 objects
// (2000), A/m 3 objects (2500), a/z 5 objects (2000), a/M slot 1 3
// objects (2000).
TEST_P(ObjectSortTest, EachOrderWithItsTieRule) {
    auto meshB = std::make_shared<Mesh>("B");
    auto meshLowerA = std::make_shared<Mesh>("a");
    auto meshUpperA = std::make_shared<Mesh>("A");
    auto m = NewMaterial("m", "S", 3000);
    auto upperM = NewMaterial("M", "S");
    // Shares its name with the first material but has another queue. The key does not show the
    // queue, so the mesh name is what keeps the two groups apart.
    auto mQueued = NewMaterial("m", "S", 2500);
    auto z = NewMaterial("z", "S");
    MeshObject("b", meshB, {m});
    // Both slots use one material, so each object feeds slot 0 before slot 1. That fixes the
    // arrival order on which the tie rule depends.
    for (int i = 0; i < 3; ++i) MeshObject("aM" + std::to_string(i), meshLowerA, {upperM, upperM});
    for (int i = 0; i < 3; ++i) MeshObject("Am" + std::to_string(i), meshUpperA, {mQueued});
    for (int i = 0; i < 5; ++i) MeshObject("az" + std::to_string(i), meshLowerA, {z});

    ObjMeshStatisticUtility utility;
    utility.Refresh(GetParam().sort, {root});
    EXPECT_EQ(Keys(utility.meshObjList), GetParam().order);
}

// Mesh names differ only in case here, and so do the material names: kAM is mesh a with material
// M, kAm is mesh A with material m.
const std::string kB = "[mesh == B] material [0] == m]";
const std::string kAM = "[mesh == a] material [0] == M]";
const std::string kAM1 = "[mesh == a] material [1] == M]";
const std::string kAm = "[mesh == A] material [0] == m]";
const std::string kAz = "[mesh == a] material [0] == z]";

// Draw count sorts 5, 3, 3, 3, 1, and the three equal groups come out in reverse order of arrival.
// Names compare without case: by material, A/m, both a/M groups and B/m tie and are reversed too,
// with z last. By mesh, the a and A groups are ordered by material next, which puts a/z behind
// them. The queue sorts downwards, 3000, 2500, then 2000. The cast value 7 must give the draw
// count order.
INSTANTIATE_TEST_SUITE_P(
    Sorts, ObjectSortTest,
    ::testing::Values(SortCase{SortType::DrawCount, {kAz, kAm, kAM1, kAM, kB}},
                      SortCase{SortType::MeshName, {kAm, kAM1, kAM, kAz, kB}},
                      SortCase{SortType::MaterialName, {kAm, kAM1, kAM, kB, kAz}},
                      SortCase{SortType::RenderQueue, {kB, kAm, kAM1, kAM, kAz}},
                      SortCase{static_cast<SortType>(7), {kAz, kAm, kAM1, kAM, kB}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::to_string(info.index); });

TEST_F(StatisticsTest, DrawCallEstimateCountsInstancedGroupsOnce) {
    auto mesh = std::make_shared<Mesh>("Grass");
    // Instancing is counted only when the shader and the material's flag both allow it. The next
    // two materials each lack one of these.
    auto instanced = NewMaterial("GrassI", "Corvel/GrassInstancing");
    instanced->SetEnableInstancing(true);
    auto notEnabled = NewMaterial("GrassN", "Corvel/GrassInstancing");
    auto otherShader = NewMaterial("GrassO", "Corvel/Grass");
    otherShader->SetEnableInstancing(true);
    for (int i = 0; i < 4; ++i) MeshObject("i" + std::to_string(i), mesh, {instanced});
    for (int i = 0; i < 3; ++i) MeshObject("n" + std::to_string(i), mesh, {notEnabled});
    for (int i = 0; i < 2; ++i) MeshObject("o" + std::to_string(i), mesh, {otherShader});
    auto& skinned = Under("hero").AddComponent<Engine::SkinnedMeshRenderer>();
    skinned.SetSharedMesh(std::make_shared<Mesh>("Hero"));
    skinned.SetSharedMaterials({instanced});

    ObjMeshStatisticUtility utility;
    utility.Refresh(SortType::DrawCount, {root});
    // The four instanced grass objects count as one call and the skinned hero as another, giving
    // 2. The remaining groups count per object: 3 + 2 = 5.
    EXPECT_EQ(utility.drawCallInstancing, 2);
    EXPECT_EQ(utility.otherDrawCall, 5);
    EXPECT_THAT(Keys(utility.skinnedMeshObjList), ::testing::ElementsAre("[mesh == Hero] material [0] == GrassI]"));
    // Sorting again must leave the two totals as they are, neither cleared nor added a second
    // time.
    utility.RefreshSorttedList(SortType::MeshName);
    EXPECT_EQ(utility.drawCallInstancing, 2);
    EXPECT_EQ(utility.otherDrawCall, 5);
}

}  // namespace
}  // namespace Corvel::SceneRenderer
