#pragma once

#include "platform/entities/Entity.h"
#include "platform/entities/FixedString.h"
#include "render/gpuskin/SkinningAnimationBlob.h"

#include <cstdint>
#include <memory>

// The components of GPU-skinned instances in the entity world. Game code
// creates the entities and writes the playback inputs; the systems write
// the outputs.
namespace Framework::GPUSkinning::ECS {

// Playback state of one animated entity.
struct SkinningAnimationEvaluator {
    std::int32_t LastClipIndex = -1;
    std::int32_t CurrClipIndex = -1;
    std::int32_t LastClipLastFrameIndex = 0;
    std::int32_t LastClipCurrFrameIndex = 0;
    std::int32_t LastClipPixelSegmentation = 0;
    std::int32_t CurrClipLastFrameIndex = 0;
    std::int32_t CurrClipCurrFrameIndex = 0;
    std::int32_t CurrClipPixelSegmentation = 0;
    float Speed = 1;
    float LastClipTime = 0;
    float CurrClipTime = 0;
    float CrossFadeDuration = 0;
    float CrossFadeProgress = 0;
    float LastClipFactor = 0;
    float CurrClipFactor = 0;
    float CrossFadeFactor = 1;
    float DissolveParam = 0;
    std::int32_t CullingMode = 0;  // Data::CullingMode values
    bool isPlaying = false;
    bool useCrossFade = false;

    bool IsPlaying() const { return isPlaying; }
    bool UseCrossFade() const { return useCrossFade; }
    void SetUseCrossFade(bool value) { useCrossFade = value; }
};

// The asset an animated entity plays, shared read-only by every instance.
struct SkinningAnimationReference {
    std::int32_t ClipLength = 0;  // for game code
    std::shared_ptr<const SkinningAnimationBlob> SkinningAnimationRef;
};

// One exposed joint of an animated entity, in the order of the clips'
// joint motions. Add them with SkinningAnimationSystem::AddJoint, which
// refuses a target another evaluator already poses, or write the buffer
// directly: the system then gives each target to the first evaluator that
// lists it.
struct Joint {
    Engine::Entities::FixedString128 Name;
    Engine::Entities::Entity Target;
};

// One drawn piece of an animated entity: the frame data to draw with,
// copied from its evaluator every frame.
struct SkinningAnimationRenderer {
    Engine::Entities::Entity EvaluatorEntity;
    std::int32_t LastClipLastFrameIndex = 0;
    std::int32_t LastClipCurrFrameIndex = 0;
    std::int32_t LastClipPixelSegmentation = 0;
    std::int32_t CurrClipLastFrameIndex = 0;
    std::int32_t CurrClipCurrFrameIndex = 0;
    std::int32_t CurrClipPixelSegmentation = 0;
    float LastClipFactor = 0;
    float CurrClipFactor = 0;
    float CrossFadeFactor = 1;
    float DissolveFactor = 0;
    bool visible = true;
    bool useCrossFade = false;

    bool Visible() const { return visible; }
    void SetVisible(bool value) { visible = value; }
    bool UseCrossFade() const { return useCrossFade; }
    void SetUseCrossFade(bool value) { useCrossFade = value; }
};

// The delta the animation system uses in place of the world's, while it
// exists.
struct SkinningAnimationSystemDeltaTime {
    float DeltaTime = 0;
};

}  // namespace Framework::GPUSkinning::ECS
