/*
 * Sets up a small entity world for the skinning systems without any asset files. MakeClipBlob and
 * MakeBlob build the clip data, Playing builds a running evaluator, and AddAnimated puts both on
 * an entity. Renderers and joint targets are attached afterwards, because they refer to the
 * animated entity by its handle. Tests then update the world and read the components back.
 */
#pragma once

#include "platform/entities/World.h"
#include "render/gpuskin/SkinningAnimationBlob.h"
#include "render/gpuskin/ecs/SkinningAnimationComponents.h"
#include "render/gpuskin/ecs/SkinningAnimationDeltaTimeOverrideSystem.h"
#include "render/gpuskin/ecs/SkinningAnimationSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Framework::GPUSkinning::Testing {

using Engine::Entities::Entity;
using Engine::Entities::LocalTransform;
using Engine::Entities::PostTransformMatrix;
using Engine::Entities::World;

// A clip of `frames` frames with the same root velocities on every frame
// and, per joint, frame f at position (f, joint, 0) with scale 1 + f.
inline ECS::SkinningAnimationClipBlob MakeClipBlob(float fps, float length, int frames, std::int32_t wrapMode = 1,
                                                  std::int32_t pixelSegmentation = 0, int joints = 0,
                                                  Engine::Vector3 move = {}, Engine::Vector3 turn = {}) {
    ECS::SkinningAnimationClipBlob clip;
    clip.FPS = fps;
    clip.Length = length;
    clip.WrapMode = wrapMode;
    clip.PixelSegmentation = pixelSegmentation;
    // Root motion is on as soon as either velocity differs from zero; a clip made with the
    // defaults has it off.
    clip.ApplyRootMotion = move != Engine::Vector3{} || turn != Engine::Vector3{};
    clip.Frames.assign(static_cast<std::size_t>(frames), {move, turn});
    for (int j = 0; j < joints; ++j) {
        ECS::JointMotionBlob motion;
        for (int f = 0; f < frames; ++f) {
            // The three axes scale differently, so a swapped or uniform scale shows up. Frame 2
            // has position (2, j, 0), a turn of 20 degrees about y and scale (3, 6, 9).
            const float s = 1.0f + static_cast<float>(f);
            motion.Transforms.push_back({{static_cast<float>(f), static_cast<float>(j), 0},
                                         Engine::Quaternion::AngleAxis(10.0f * static_cast<float>(f), {0, 1, 0}),
                                         {s, 2 * s, 3 * s}});
        }
        clip.JointMotions.push_back(std::move(motion));
    }
    return clip;
}

inline std::shared_ptr<const ECS::SkinningAnimationBlob> MakeBlob(std::vector<ECS::SkinningAnimationClipBlob> clips) {
    auto blob = std::make_shared<ECS::SkinningAnimationBlob>();
    blob->Clips = std::move(clips);
    return blob;
}

// A world running the override system, then the animation system.
class EntityFixture : public ::testing::Test {
protected:
    EntityFixture() {
        // The override is static and would leak from one test into the next, so it is cleared here
        // and again in the destructor.
        ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime.reset();
        world.AddSystem<ECS::SkinningAnimationDeltaTimeOverrideSystem>();
        world.AddSystem<ECS::SkinningAnimationSystem>();
        // One update stands for a tenth of a second unless a test sets an override.
        world.SetDeltaTime(0.1f);
    }
    ~EntityFixture() override { ECS::SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime.reset(); }

    // The blob is shared, so several entities can play from the same clip data.
    Entity AddAnimated(std::shared_ptr<const ECS::SkinningAnimationBlob> blob, ECS::SkinningAnimationEvaluator e,
                       LocalTransform transform = {}) {
        const Entity entity = world.CreateEntity();
        world.AddComponent(entity, e);
        world.AddComponent(entity, ECS::SkinningAnimationReference{0, std::move(blob)});
        world.AddComponent(entity, transform);
        return entity;
    }
    // A renderer is an entity of its own that points to the evaluator's entity, so one animated
    // entity can have several.
    Entity AddRenderer(Entity evaluator) {
        const Entity entity = world.CreateEntity();
        world.AddComponent(entity, ECS::SkinningAnimationRenderer{evaluator});
        return entity;
    }
    Entity AddJointTarget(Entity evaluator, std::string_view name) {
        const Entity target = world.CreateEntity();
        // Both transform components are added before the joint is bound, so the target is complete
        // when AddJoint receives it.
        world.AddComponent<LocalTransform>(target);
        world.AddComponent<PostTransformMatrix>(target);
        ECS::SkinningAnimationSystem::AddJoint(world, evaluator, name, target);
        return target;
    }
    // Returns a reference into the world, so a test can change the playback state in place between
    // updates.
    ECS::SkinningAnimationEvaluator& Evaluator(Entity e) { return world.GetComponent<ECS::SkinningAnimationEvaluator>(e); }

    World world;
};

// Fields not set here keep their defaults, so the evaluator plays one clip from the given time.
inline ECS::SkinningAnimationEvaluator Playing(std::int32_t clip, float time = 0) {
    ECS::SkinningAnimationEvaluator e;
    e.CurrClipIndex = clip;
    e.CurrClipTime = time;
    e.isPlaying = true;
    return e;
}

}  // namespace Framework::GPUSkinning::Testing
