/*
 * Runs the rendering system on small worlds and inspects the draws it leaves in the global
 * Graphics log. Entities that share equal render data form one bucket, which is drawn with
 * instancing in batches of up to 1023 for each usable sub-mesh, and per-instance values travel in
 * property block arrays. Instances come out in reverse order of discovery, so many expectations
 * read backwards. The log grows across updates and has to be cleared between independent checks.
 */
#include "render/gpuskin/ecs/SkinningAnimationRenderingSystem.h"

#include "platform/engine/services/Console.h"
#include "platform/render/Graphics.h"
#include "render/gpuskin/Defines.h"
#include "render/gpuskin/EntityFixture.h"
#include "render/gpuskin/ecs/SkinningAnimationEvaluatorUtility.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Framework::GPUSkinning::Testing {
namespace {

using ECS::MaterialList;
using ECS::SkinningAnimationRenderData;
using ECS::SkinningAnimationRenderer;
using ECS::SkinningAnimationRenderingSystem;
using Engine::Entities::LocalToWorld;
using Engine::Rendering::Graphics;
using Rendering::Defines;

// Each call makes a new object, so two results count as different materials even though name and
// shader match.
std::shared_ptr<Engine::Material> InstancedMaterial(bool instancing = true) {
    auto material = std::make_shared<Engine::Material>("crowd", "GPUSkinning");
    material->SetEnableInstancing(instancing);
    return material;
}

// Builds render data with its own mesh. Without explicit colours it adds one per material, so the
// missing-colour path is reached only by a test that passes a shorter list.
SkinningAnimationRenderData MakeData(int subMeshes, std::vector<std::shared_ptr<Engine::Material>> materials,
                                     std::vector<Engine::Color32> colors = {}) {
    auto mesh = std::make_shared<Engine::Mesh>("crowd");
    mesh->SetSubMeshCount(subMeshes);
    SkinningAnimationRenderData data;
    data.Mesh = mesh;
    // Must run before the materials are moved from below, because it needs their count.
    if (colors.empty()) colors.assign(materials.size(), Engine::Color32{255, 128, 0, 51});
    data._materials = std::make_shared<const MaterialList>(std::move(materials));
    data._materialBaseColors = std::make_shared<const ECS::ColorList>(std::move(colors));
    data.Layer = 3;
    data.CastShadows = 1;
    data.ReceiveShadows = true;
    return data;
}

// Holds a world with just the rendering system. The draw log is global, so it is emptied on both
// sides of a test to keep draws from leaking into the next one.
class SkinningAnimationRenderingTest : public ::testing::Test {
protected:
    SkinningAnimationRenderingTest() {
        Graphics::ClearDrawLog();
        system = &world.AddSystem<SkinningAnimationRenderingSystem>();
    }
    ~SkinningAnimationRenderingTest() override { Graphics::ClearDrawLog(); }

    // A renderer entity at x = `x`; its frame data names it by x too.
    Entity AddInstance(const SkinningAnimationRenderData& data, float x, bool visible = true) {
        const Entity e = world.CreateEntity();
        SkinningAnimationRenderer r;
        // Comes back as the y component of the instance's current-frame vector, which lets a test
        // tell whose data sits in a slot.
        r.CurrClipCurrFrameIndex = static_cast<std::int32_t>(x);
        r.visible = visible;
        world.AddComponent(e, r);
        // Element (0, 3) of this matrix is the x translation, which the tests use to identify the
        // instance.
        world.AddComponent(e, LocalToWorld{Engine::Matrix4x4::TRS({x, 0, 0}, {}, {1, 1, 1})});
        // Entities given equal data land in the same bucket and are drawn together.
        world.SetSharedComponent(e, data);
        return e;
    }

    World world;
    SkinningAnimationRenderingSystem* system = nullptr;
};

TEST_F(SkinningAnimationRenderingTest, MoreThanOneBatchOfInstancesIsDrawnIn1023ThenTheRest) {
    const auto data = MakeData(1, {InstancedMaterial()});
    // One more than a full batch, so the split leaves a single instance over.
    for (int i = 0; i < 1024; ++i) AddInstance(data, static_cast<float>(i));
    world.Update();
    const auto& draws = Graphics::DrawLog();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 1023);
    EXPECT_EQ(draws[0].matrices.size(), 1023u);
    EXPECT_EQ(draws[1].count, 1);
    // Reverse order of discovery: the last entity comes first.
    EXPECT_EQ(draws[0].matrices.front()(0, 3), 1023.0f);
    // Instances 1023 down to 1 fill the first batch, leaving the one at x = 0 for the second.
    EXPECT_EQ(draws[1].matrices.front()(0, 3), 0.0f);
    // The arrays go up whole; slots past the count keep the first batch's values.
    const auto& second = draws[1].properties.GetVectorArray(Defines::ShaderPropIDCurrClipFrameData);
    ASSERT_EQ(second.size(), 1023u);
    // Slot 0 was overwritten by the instance at x = 0. Slot 1 still holds 1022 from the first
    // batch, which does no harm as the draw's count is 1.
    EXPECT_EQ(second[0].y, 0.0f);
    EXPECT_EQ(second[1].y, 1022.0f);
    // The memory taken from the frame allocator during the update has been given back.
    EXPECT_EQ(world.FrameAllocator().Used(), 0u);
}

TEST_F(SkinningAnimationRenderingTest, DrawsOnePerUsableSubMeshWithTheValuesSettings) {
    struct Case {
        int subMeshes;
        // A material without instancing is skipped, but the others keep their index: {false, true}
        // draws sub-mesh 1 and not 0.
        std::vector<bool> instancing;  // one material each
        std::vector<int> drawn;        // sub-mesh indices
    };
    // The shorter of sub-meshes and materials sets the limit: 3 sub-meshes with 2 materials draw 0
    // and 1, while 1 sub-mesh with 2 materials draws only 0.
    for (const Case& c : {Case{3, {true, true}, {0, 1}}, Case{1, {true, true}, {0}}, Case{2, {false, true}, {1}},
                          Case{0, {true}, {}}}) {
        Graphics::ClearDrawLog();
        // A new world for each case keeps entities of the previous one out of the draws.
        World local;
        local.AddSystem<SkinningAnimationRenderingSystem>();
        std::vector<std::shared_ptr<Engine::Material>> materials;
        for (const bool on : c.instancing) materials.push_back(InstancedMaterial(on));
        auto data = MakeData(c.subMeshes, materials);
        const Entity e = local.CreateEntity();
        local.AddComponent(e, SkinningAnimationRenderer{});
        local.AddComponent<LocalToWorld>(e);
        local.SetSharedComponent(e, data);
        local.Update();
        const auto& draws = Graphics::DrawLog();
        ASSERT_EQ(draws.size(), c.drawn.size()) << c.subMeshes;
        for (std::size_t k = 0; k < draws.size(); ++k) {
            EXPECT_EQ(draws[k].subMeshIndex, c.drawn[k]);
            EXPECT_EQ(draws[k].material, materials[static_cast<std::size_t>(c.drawn[k])].get());
            EXPECT_EQ(draws[k].mesh, data.Mesh.get());
            EXPECT_EQ(draws[k].castShadows, 1);
            EXPECT_TRUE(draws[k].receiveShadows);
            EXPECT_EQ(draws[k].layer, 3);
            // Colour bytes are divided by 255, so the default colour's 51 becomes 0.2.
            const Engine::Vector4 color = draws[k].properties.GetVector(Defines::ShaderPropIDTransformBaseColor);
            EXPECT_FLOAT_EQ(color.x, 1.0f);
            EXPECT_FLOAT_EQ(color.y, 128 / 255.0f);
            EXPECT_FLOAT_EQ(color.z, 0.0f);
            EXPECT_FLOAT_EQ(color.w, 0.2f);
        }
    }
}

TEST_F(SkinningAnimationRenderingTest, DataWithoutMeshOrMaterialsAndInvisibleEntitiesAreSkipped) {
    auto noMesh = MakeData(1, {InstancedMaterial()});
    // Dropping the mesh, and the material list below, leaves the data otherwise drawable, so each
    // skip has one cause.
    noMesh.Mesh.reset();
    auto noMaterials = MakeData(1, {InstancedMaterial()});
    noMaterials._materials.reset();
    const auto drawn = MakeData(1, {InstancedMaterial()});
    AddInstance(noMesh, 1);
    AddInstance(noMaterials, 2);
    // Shares its bucket with the visible entity at x = 4, so visibility has to be decided per
    // entity and not per bucket.
    AddInstance(drawn, 3, false);
    AddInstance(drawn, 4);
    world.Update();
    ASSERT_EQ(Graphics::DrawLog().size(), 1u);
    EXPECT_EQ(Graphics::DrawLog()[0].count, 1);
    EXPECT_EQ(Graphics::DrawLog()[0].matrices[0](0, 3), 4.0f);
}

TEST_F(SkinningAnimationRenderingTest, BucketsGoInAscendingSharedIndex) {
    const auto first = MakeData(1, {InstancedMaterial()});
    const auto second = MakeData(1, {InstancedMaterial()});
    AddInstance(second, 20);
    AddInstance(first, 10);  // second's value was met first, so it has the lower index
    AddInstance(second, 21);
    world.Update();
    const auto& draws = Graphics::DrawLog();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 2);
    // Within a bucket the later entity comes first, so 21 precedes 20.
    EXPECT_EQ(draws[0].matrices[0](0, 3), 21.0f);
    EXPECT_EQ(draws[0].matrices[1](0, 3), 20.0f);
    EXPECT_EQ(draws[1].matrices[0](0, 3), 10.0f);
    // The third entity reuses the index of the equal value set for the first one.
    EXPECT_EQ(world.SharedComponentCount<SkinningAnimationRenderData>(), 2u);
}

TEST_F(SkinningAnimationRenderingTest, FrameDataWithoutCrossFadeUploadsZeroPreviousAndNoBlend) {
    const auto data = MakeData(1, {InstancedMaterial()});
    const Entity blended = AddInstance(data, 1);
    const Entity plain = AddInstance(data, 2);
    auto& r = world.GetComponent<SkinningAnimationRenderer>(blended);
    // In order: the last clip's 1, 2, 30, the current clip's 4, 5, 60, the two fractions, blend,
    // dissolve, the visible flag and useCrossFade.
    r = {Entity{}, 1, 2, 30, 4, 5, 60, 0.25f, 0.5f, 0.75f, 0.125f, true, true};
    auto& p = world.GetComponent<SkinningAnimationRenderer>(plain);
    // Carries the same last-clip values as the blended one, so the zeros expected below come from
    // useCrossFade being false.
    p = {Entity{}, 1, 2, 30, 4, 5, 60, 0.25f, 0.5f, 0.75f, 0.5f, true, false};
    world.Update();
    ASSERT_EQ(Graphics::DrawLog().size(), 1u);
    const auto& block = Graphics::DrawLog()[0].properties;
    const auto& last = block.GetVectorArray(Defines::ShaderPropIDLastClipFrameData);
    const auto& curr = block.GetVectorArray(Defines::ShaderPropIDCurrClipFrameData);
    const auto& fade = block.GetVectorArray(Defines::ShaderPropIDCrossFadeData);
    const auto& dissolve = block.GetFloatArray(Defines::ShaderPropIDDissove);
    // Slot 0 is the plain one (reverse order of discovery).
    EXPECT_EQ(last[0], (Engine::Vector4{0, 0, 0, 0}));
    // Only the flag is cleared; the blend value 0.75 is still uploaded.
    EXPECT_EQ(fade[0], (Engine::Vector4{0, 0.75f, 0, 0}));
    EXPECT_EQ(curr[0], (Engine::Vector4{4, 5, 60, 0.5f}));
    EXPECT_EQ(dissolve[0], 0.5f);
    EXPECT_EQ(last[1], (Engine::Vector4{1, 2, 30, 0.25f}));
    EXPECT_EQ(fade[1], (Engine::Vector4{1, 0.75f, 0, 0}));
    EXPECT_EQ(dissolve[1], 0.125f);
}

TEST_F(SkinningAnimationRenderingTest, MissingBaseColourIsWhiteWithOneWarning) {
    // Outlives the subscription whose callback refers to it.
    std::atomic<int> warnings{0};
    Engine::Console::SetEcho(false);
    // The comparison yields 1 for a warning and 0 for other messages, so only warnings are
    // counted.
    Framework::Subscription subscription = Engine::Console::LogMessageReceived().Subscribe(
        [&](std::string_view, std::string_view, Engine::LogType type) { warnings += type == Engine::LogType::Warning; });
    // One colour for two materials. It is all zeros, so a colour that was given cannot be confused
    // with the white used for a missing one.
    auto data = MakeData(2, {InstancedMaterial(), InstancedMaterial()}, {Engine::Color32{0, 0, 0, 0}});
    AddInstance(data, 1);
    world.Update();
    // The second update draws again, which makes four draws in the log, but must not repeat the
    // warning.
    world.Update();
    subscription = {};
    // Echo is a global setting, so it is restored before the first ASSERT, which could leave the
    // test early.
    Engine::Console::SetEcho(true);
    const auto& draws = Graphics::DrawLog();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].properties.GetVector(Defines::ShaderPropIDTransformBaseColor), (Engine::Vector4{0, 0, 0, 0}));
    EXPECT_EQ(draws[1].properties.GetVector(Defines::ShaderPropIDTransformBaseColor), (Engine::Vector4{1, 1, 1, 1}));
    EXPECT_EQ(warnings, 1);
}

TEST(SkinningAnimationRenderDataTest, EqualityIgnoresTextureParamAndHashAndHashesFollowIt) {
    // The null entry makes equality and hashing deal with an empty material slot.
    const auto base = MakeData(1, {InstancedMaterial(), nullptr});
    auto other = base;
    other.TextureParam = {1, 2, 3, 4};
    other.Hash = 99;
    EXPECT_TRUE(base.Equals(other));
    EXPECT_EQ(base.GetHashCode(), other.GetHashCode());
    // Copies of the lists with the same elements are equal too.
    other._materials = std::make_shared<const MaterialList>(*base._materials);
    other._materialBaseColors = std::make_shared<const ECS::ColorList>(*base._materialBaseColors);
    EXPECT_TRUE(base.Equals(other));
    EXPECT_EQ(base.GetHashCode(), other.GetHashCode());

    // Applies one change to a copy of base and reports whether Equals notices it.
    const auto differs = [&](auto change) {
        auto copy = base;
        change(copy);
        return !base.Equals(copy);
    };
    EXPECT_TRUE(differs([](auto& d) { d.Layer = 4; }));
    EXPECT_TRUE(differs([](auto& d) { d.CastShadows = 0; }));
    EXPECT_TRUE(differs([](auto& d) { d.ReceiveShadows = false; }));
    EXPECT_TRUE(differs([](auto& d) { d._materialHash = 1; }));
    EXPECT_TRUE(differs([](auto& d) { d.Mesh = std::make_shared<Engine::Mesh>(); }));
    EXPECT_TRUE(differs([](auto& d) { d.Texture = std::make_shared<Engine::Texture2D>("t", 1u, 1u, std::vector<std::uint8_t>(4)); }));
    // Same length, material name and shader, but a new material object: materials compare by
    // identity.
    EXPECT_TRUE(differs([](auto& d) { d._materials = std::make_shared<const MaterialList>(MaterialList{InstancedMaterial(), nullptr}); }));
    EXPECT_TRUE(differs([](auto& d) { d._materialBaseColors = std::make_shared<const ECS::ColorList>(1, Engine::Color32{1, 2, 3, 4}); }));
    // An absent list must not equal a filled one.
    EXPECT_TRUE(differs([](auto& d) { d._materials.reset(); }));
}

}  // namespace
}  // namespace Framework::GPUSkinning::Testing
