/*
 * Runs one scripted world twice, first with a serial scope alive and then without it, and compares
 * the resulting component bytes. The script uses fixed values and a fixed creation order, so a
 * difference points to the way the work was split. The static delta override is shared by both
 * runs and has to be cleared at the start of each.
 */
#include "platform/entities/Jobs.h"
#include "render/gpuskin/EntityFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace Framework::GPUSkinning::Testing {
namespace {

using ECS::SkinningAnimationEvaluator;
using ECS::SkinningAnimationRenderer;

// The bytes of the fields, without the tail padding after the last bool.
template <typename T>
void AppendBytes(std::vector<unsigned char>& out, const T& value, std::size_t size = sizeof(T)) {
    // Reading any object through unsigned char is allowed by the aliasing rules, so the raw copy
    // is well defined.
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), p, p + size);
}
// This holds only while useCrossFade is the last field: anything declared after it would silently
// drop out of the comparison.
constexpr std::size_t kEvaluatorBytes = offsetof(SkinningAnimationEvaluator, useCrossFade) + sizeof(bool);
constexpr std::size_t kRendererBytes = offsetof(SkinningAnimationRenderer, useCrossFade) + sizeof(bool);

// Many instances with fades, speeds, root motion and joints, and a script
// of game-code writes between frames; returns every component's bytes.
std::vector<unsigned char> RunScriptedWorld() {
    World world;
    ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime.reset();
    // The override system is added ahead of the animation system, which reads the delta it
    // provides.
    world.AddSystem<ECS::SkinningAnimationDeltaTimeOverrideSystem>();
    world.AddSystem<ECS::SkinningAnimationSystem>();
    world.SetDeltaTime(1.0f / 30);
    const auto blob = MakeBlob({MakeClipBlob(30, 1, 31, 1, 0, 2, {0, 0, 1}, {0, 0.5f, 0}),
                                MakeClipBlob(24, 0.5f, 13, 0, 64, 2, {1, 0, 0.5f}, {0.2f, 0, 0.1f})});
    std::vector<Entity> animated, parts;
    for (int i = 0; i < 3000; ++i) {
        // The moduli 2, 17, 5 and 3 share no factor, so the mix of clip, time, speed and culling
        // mode repeats only after 510 instances.
        SkinningAnimationEvaluator e = Playing(i % 2, static_cast<float>(i % 17) * 0.03f);
        e.Speed = 0.5f + static_cast<float>(i % 5) * 0.25f;
        e.CullingMode = i % 3;
        const Entity a = world.CreateEntity();
        world.AddComponent(a, e);
        world.AddComponent(a, ECS::SkinningAnimationReference{0, blob});
        world.AddComponent(a, LocalTransform{{static_cast<float>(i), 0, 0}, Engine::Quaternion::Euler(0, static_cast<float>(i), 0), 1});
        for (int j = 0; j < 2; ++j) {
            // Every target is new, so no joint is refused for being shared.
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
    for (int frame = 0; frame < 40; ++frame) {
        if (frame == 10) {
            for (std::size_t i = 0; i < animated.size(); i += 2) {
                auto& e = world.GetComponent<SkinningAnimationEvaluator>(animated[i]);
                // The old index and time must be saved before they are overwritten. Even instances
                // start on clip 0, so 1 - 0 switches them to clip 1.
                e.LastClipIndex = e.CurrClipIndex;
                e.LastClipTime = e.CurrClipTime;
                e.CurrClipIndex = 1 - e.CurrClipIndex;
                e.CurrClipTime = 0;
                e.CrossFadeDuration = 0.3f;
                e.CrossFadeProgress = 0;
            }
        }
        if (frame == 20) ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime = 0.05f;
        if (frame == 30) ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime.reset();
        world.Update();
    }
    std::vector<unsigned char> bytes;
    for (const Entity a : animated) {
        AppendBytes(bytes, world.GetComponent<SkinningAnimationEvaluator>(a), kEvaluatorBytes);
        AppendBytes(bytes, world.GetComponent<LocalTransform>(a));
    }
    for (const Entity p : parts) {
        // The list mixes joint targets and renderers, and each adds just the components it has.
        if (const auto* r = world.TryGetComponent<SkinningAnimationRenderer>(p)) AppendBytes(bytes, *r, kRendererBytes);
        if (const auto* t = world.TryGetComponent<LocalTransform>(p)) AppendBytes(bytes, *t);
        if (const auto* m = world.TryGetComponent<PostTransformMatrix>(p)) AppendBytes(bytes, *m);
    }
    return bytes;
}

TEST(SkinningAnimationSystemThreads, ParallelRunGivesTheSerialRunsComponentsBitForBit) {
    std::vector<unsigned char> serial;
    {
        // The inner block ends the scope before the second run starts; without it both runs would
        // be serial.
        Engine::Entities::Jobs::SerialScope one;
        serial = RunScriptedWorld();
    }
    const std::vector<unsigned char> parallel = RunScriptedWorld();
    // Equal sizes are required first, or memcmp could read past the shorter buffer.
    ASSERT_EQ(serial.size(), parallel.size());
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size()), 0);
}

}  // namespace
}  // namespace Framework::GPUSkinning::Testing
