/*
 * Runs the same scripted worlds once with jobs forced serial and once in parallel, and compares
 * the results byte for byte. One script covers animation, fades, root motion and joints; the other
 * covers culling and drawing. Each run flattens its components or draws into a byte vector in
 * creation or draw order, so the two vectors line up. Static state, namely the delta time override
 * and the draw log, is reset at the start of the run that uses it, since both runs share the
 * process.
 */
#include "platform/entities/Jobs.h"
#include "platform/render/Graphics.h"
#include "render/gpuskin/Defines.h"
#include "render/gpuskin/EntityFixture.h"
#include "render/gpuskin/ecs/SkinningAnimationCullingSystem.h"
#include "render/gpuskin/ecs/SkinningAnimationRenderingSystem.h"
#include "render/gpuskin/ecs/SkinningAnimationSystems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace Framework::GPUSkinning::Testing {
namespace {

using ECS::SkinningAnimationEvaluator;
using ECS::SkinningAnimationRenderer;

// The bytes of the fields, without the tail padding after the last bool.
template <typename T>
void AppendBytes(std::vector<unsigned char>& out, const T& value, std::size_t size = sizeof(T)) {
    // Copies the raw object bytes, so T has to be trivially copyable.
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), p, p + size);
}
// Padding bytes have no defined value and could differ between equal components. Both sizes rely
// on useCrossFade being the last field; a field added after it would go uncompared.
constexpr std::size_t kEvaluatorBytes = offsetof(SkinningAnimationEvaluator, useCrossFade) + sizeof(bool);
constexpr std::size_t kRendererBytes = offsetof(SkinningAnimationRenderer, useCrossFade) + sizeof(bool);

// Many instances with fades, speeds, root motion and joints, and a script
// of game-code writes between frames; returns every component's bytes.
std::vector<unsigned char> RunScriptedWorld(int instances = 3000, int frames = 40) {
    World world;
    // The override is static and outlives a world, so a value left from an earlier run would
    // change this one.
    ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime.reset();
    world.AddSystem<ECS::SkinningAnimationDeltaTimeOverrideSystem>();
    world.AddSystem<ECS::SkinningAnimationSystem>();
    world.SetDeltaTime(1.0f / 30);
    // Clip 0 loops over 1 * 30 + 1 = 31 frames; clip 1 plays once over 0.5 * 24 + 1 = 13. Both
    // have two joint motions and root motion.
    const auto blob = MakeBlob({MakeClipBlob(30, 1, 31, 1, 0, 2, {0, 0, 1}, {0, 0.5f, 0}),
                                MakeClipBlob(24, 0.5f, 13, 0, 64, 2, {1, 0, 0.5f}, {0.2f, 0, 0.1f})});
    std::vector<Entity> animated, parts;
    for (int i = 0; i < instances; ++i) {
        // Start times go up to 16 * 0.03 = 0.48 s, still inside the shorter clip's 0.5 s.
        SkinningAnimationEvaluator e = Playing(i % 2, static_cast<float>(i % 17) * 0.03f);
        // Five speeds from 0.5 to 1.5, combined with three culling modes, give neighbouring
        // instances different work.
        e.Speed = 0.5f + static_cast<float>(i % 5) * 0.25f;
        e.CullingMode = i % 3;
        const Entity a = world.CreateEntity();
        world.AddComponent(a, e);
        world.AddComponent(a, ECS::SkinningAnimationReference{0, blob});
        world.AddComponent(a, LocalTransform{{static_cast<float>(i), 0, 0}, Engine::Quaternion::Euler(0, static_cast<float>(i), 0), 1});
        // Each animated entity gets two joint targets and two renderers, so 3000 instances make
        // 15000 entities.
        for (int j = 0; j < 2; ++j) {
            const Entity target = world.CreateEntity();
            world.AddComponent<LocalTransform>(target);
            world.AddComponent<PostTransformMatrix>(target);
            ECS::SkinningAnimationSystem::AddJoint(world, a, "joint", target);
            parts.push_back(target);
            const Entity r = world.CreateEntity();
            world.AddComponent(r, SkinningAnimationRenderer{a});
            parts.push_back(r);
        }
        animated.push_back(a);
    }
    for (int frame = 0; frame < frames; ++frame) {
        // With 40 frames the fades start at frame 10, the override applies from 20 and ends at 30;
        // with 8 frames these are 2, 4 and 6.
        if (frame == frames / 4) {
            // Every second instance starts a fade by direct writes to its evaluator. These are the
            // even ones, which began on clip 0, so they fade from the looping clip into the one
            // that plays once.
            for (std::size_t i = 0; i < animated.size(); i += 2) {
                auto& e = world.GetComponent<SkinningAnimationEvaluator>(animated[i]);
                // The current clip and time must be saved as the last ones before the next lines
                // overwrite them.
                e.LastClipIndex = e.CurrClipIndex;
                e.LastClipTime = e.CurrClipTime;
                e.CurrClipIndex = 1 - e.CurrClipIndex;
                e.CurrClipTime = 0;
                e.CrossFadeDuration = 0.3f;
                e.CrossFadeProgress = 0;
            }
        }
        if (frame == frames / 2) ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime = 0.05f;
        if (frame == frames * 3 / 4) ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime.reset();
        world.Update();
    }
    std::vector<unsigned char> bytes;
    for (const Entity a : animated) {
        AppendBytes(bytes, world.GetComponent<SkinningAnimationEvaluator>(a), kEvaluatorBytes);
        AppendBytes(bytes, world.GetComponent<LocalTransform>(a));
    }
    // The list mixes joint targets and renderers, so each component is looked up and appended only
    // where it exists.
    for (const Entity p : parts) {
        if (const auto* r = world.TryGetComponent<SkinningAnimationRenderer>(p)) AppendBytes(bytes, *r, kRendererBytes);
        if (const auto* t = world.TryGetComponent<LocalTransform>(p)) AppendBytes(bytes, *t);
        if (const auto* m = world.TryGetComponent<PostTransformMatrix>(p)) AppendBytes(bytes, *m);
    }
    return bytes;
}

TEST(SkinningAnimationSystemParallel, ParallelRunGivesTheSerialRunsComponentsBitForBit) {
    std::vector<unsigned char> serial;
    {
        // The scope object keeps jobs serial until the block closes. Without these braces the
        // second run would be serial too, and the comparison would be empty.
        Engine::Entities::Jobs::SerialScope one;
        serial = RunScriptedWorld();
    }
    const std::vector<unsigned char> parallel = RunScriptedWorld();
    // memcmp reads serial.size() bytes from both buffers, so the sizes must match first.
    ASSERT_EQ(serial.size(), parallel.size());
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size()), 0);
}

// Animated crowds on a line through the view, three render data values,
// culled and drawn for some frames; returns the visibility flags and the
// recorded draws.
std::vector<unsigned char> RunCulledAndDrawnWorld(int instances = 2500) {
    using Engine::Rendering::Graphics;
    Graphics::ClearDrawLog();
    World world;
    ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime.reset();
    ECS::SkinningAnimationSystems::AddTo(world);
    world.SetDeltaTime(1.0f / 30);
    // Culling needs a camera matrix in the world before the first update.
    ECS::SkinningAnimationCullingMainCamera::Publish(world, Engine::Matrix4x4::Perspective(60, 1.5f, 0.5f, 200));
    const auto blob = MakeBlob({MakeClipBlob(30, 1, 31, 1, 0, 0, {0.5f, 0, 0}, {0, 0.3f, 0})});
    std::vector<ECS::SkinningAnimationRenderData> values(3);
    std::vector<std::shared_ptr<Engine::Material>> materials;
    // Each value has its own mesh and material, so the renderers fall into three buckets with one
    // sub-mesh each.
    for (std::size_t v = 0; v < values.size(); ++v) {
        auto mesh = std::make_shared<Engine::Mesh>();
        mesh->SetSubMeshCount(1);
        auto material = std::make_shared<Engine::Material>("crowd", "GPUSkinning");
        material->SetEnableInstancing(true);
        materials.push_back(material);
        values[v].Mesh = mesh;
        values[v]._materials = std::make_shared<const ECS::MaterialList>(ECS::MaterialList{material});
        values[v]._materialBaseColors = std::make_shared<const ECS::ColorList>(1, Engine::Color32{10, 20, 30, 255});
    }
    std::vector<Entity> renderers;
    for (int i = 0; i < instances; ++i) {
        const Entity a = world.CreateEntity();
        world.AddComponent(a, Playing(0, static_cast<float>(i % 30) / 30));
        world.AddComponent(a, ECS::SkinningAnimationReference{0, blob});
        // x runs from -25 to 24 and z from 0 down to -249.9 for 2500 instances, which goes past
        // the far distance of 200, so some must be culled.
        const Engine::Vector3 at{static_cast<float>(i % 50) - 25, 0, -static_cast<float>(i) * 0.1f};
        world.AddComponent(a, LocalTransform{at, {}, 1});
        world.AddComponent(a, Engine::Entities::LocalToWorld{Engine::Matrix4x4::TRS(at, {}, {1, 1, 1})});
        world.AddComponent(a, ECS::SkinningAnimationRenderBounds{{{}, {0.5f, 1, 0.5f}}});
        world.AddComponent<ECS::SkinningAnimationWorldBounds>(a);
        world.AddComponent<ECS::SkinningAnimationCullingVisible>(a);
        // Every seventh instance, starting with the first, gets false for the first flag.
        world.AddComponent(a, ECS::SkinningAnimationActive{i % 7 != 0, true});
        const Entity r = world.CreateEntity();
        world.AddComponent(r, SkinningAnimationRenderer{a});
        world.AddComponent(r, Engine::Entities::LocalToWorld{Engine::Matrix4x4::TRS(at, {}, {1, 1, 1})});
        world.SetSharedComponent(r, values[static_cast<std::size_t>(i % 3)]);
        renderers.push_back(r);
    }
    std::vector<unsigned char> bytes;
    for (int frame = 0; frame < 3; ++frame) world.Update();
    // The visibility flags go first, one byte per renderer, which lets the caller count them at
    // the front of the result.
    for (const Entity r : renderers) bytes.push_back(world.GetComponent<SkinningAnimationRenderer>(r).visible ? 1 : 0);
    for (const auto& draw : Graphics::DrawLog()) {
        AppendBytes(bytes, draw.count);
        for (const auto& m : draw.matrices) AppendBytes(bytes, m);
        // The whole array is compared, not just the first count entries, so leftover slots must
        // match between runs as well.
        for (const auto& v : draw.properties.GetVectorArray(Rendering::Defines::ShaderPropIDCurrClipFrameData)) {
            AppendBytes(bytes, v);
        }
        for (const auto& v : draw.properties.GetVectorArray(Rendering::Defines::ShaderPropIDCrossFadeData)) {
            AppendBytes(bytes, v);
        }
    }
    // A frame gives at most one draw for each of the three buckets here, so more than three draws
    // show that more than one frame drew.
    EXPECT_GT(Graphics::DrawLog().size(), 3u);
    Graphics::ClearDrawLog();
    return bytes;
}

TEST(SkinningAnimationSystemParallel, CullingAndDrawingInParallelMatchTheSerialRun) {
    std::vector<unsigned char> serial;
    {
        Engine::Entities::Jobs::SerialScope one;
        serial = RunCulledAndDrawnWorld();
    }
    const std::vector<unsigned char> parallel = RunCulledAndDrawnWorld();
    ASSERT_EQ(serial.size(), parallel.size());
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size()), 0);
    // Some are seen and some are not.
    EXPECT_NE(std::count(serial.begin(), serial.begin() + 2500, 1), 0);
    // The 2500 matches the default instance count and has to change with it. Finding both values
    // shows that the equality above did not come from a view that sees everything or nothing.
    EXPECT_NE(std::count(serial.begin(), serial.begin() + 2500, 0), 0);
}

// Small worlds for the thread-sanitizer stage, whose build runs the jobs on
// plain threads it sees into (several chunks, so parts run side by side).
TEST(SkinningAnimationSystemThreads, AnimationJointsCullingAndDrawingMatchTheSerialRun) {
    struct Case {
        const char* what;
        // Wrapped in a function so that each row can pass its own small sizes instead of the
        // defaults.
        std::function<std::vector<unsigned char>()> run;
    };
    const Case cases[] = {
        {"animation and joints", [] { return RunScriptedWorld(300, 8); }},
        {"culling and drawing", [] { return RunCulledAndDrawnWorld(400); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> serial;
        {
            // Limited to this block, so that the run after it uses threads again.
            Engine::Entities::Jobs::SerialScope one;
            serial = c.run();
        }
        const std::vector<unsigned char> parallel = c.run();
        ASSERT_EQ(serial.size(), parallel.size());
        EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size()), 0);
    }
}

}  // namespace
}  // namespace Framework::GPUSkinning::Testing
