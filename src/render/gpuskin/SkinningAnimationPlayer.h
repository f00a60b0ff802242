#pragma once

#include "platform/engine/asset/MaterialPropertyBlock.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Renderer.h"
#include "platform/engine/object/Transform.h"
#include "render/gpuskin/SkinningAnimation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::GPUSkinning::Rendering {

// Plays a baked animation on one character of ordinary mesh renderers: each
// frame it works out the frames to sample, hands them to renderer i through
// its own property block, poses the exposed joints on the CPU and moves its
// object by the clip's root motion.
//
// The asset and the renderers are taken by Initialize (run when the
// component wakes): an asset with fewer textures than renderers is refused
// with a console error, and the player then has no clips.
class SkinningAnimationPlayer final : public Engine::Behaviour, public Engine::IVisibilityReceiver {
public:
    std::shared_ptr<const Data::SkinningAnimation> skinningAnimation;
    std::vector<Engine::WeakRef<Engine::MeshRenderer>> meshRenderers;  // renderer i uses textures[i]
    std::int32_t defaultPlayingClipIndex = 0;
    float speed = 1;
    std::vector<Engine::WeakRef<Engine::Transform>> joints;  // joint j follows jointMotions[j]
    Data::CullingMode cullingMode = Data::CullingMode::CullUpdateTransforms;

    // Start a clip without a cross-fade; an index or state naming no clip
    // is ignored.
    void Play(std::int32_t clipIndex);
    void Play(std::string_view stateName) { Play(GetClipIndex(stateName)); }
    void Play(std::int32_t clipIndex, float normalizedTime);
    void Play(std::string_view stateName, float normalizedTime) { Play(GetClipIndex(stateName), normalizedTime); }
    // Blend from the current clip into another over `duration` seconds.
    // Fading to the current clip does nothing; fading to an index naming no
    // clip leaves the player without a current clip.
    void CrossFade(std::int32_t clipIndex, float duration);
    void CrossFade(std::string_view stateName, float duration) { CrossFade(GetClipIndex(stateName), duration); }

    // Replaces the list's contents with the clip names, in table order.
    void GetClipNames(std::vector<std::string>& list) const;
    float NormalizedTime() const;
    Data::WrapMode WrapMode() const;
    bool IsPlaying() const noexcept { return mIsPlaying; }
    // Only in an editor's preview outside play mode, and only when asked for.
    bool IsEditor() const;
    void SetIsEditor(bool isEditor) noexcept { _isEditor = isEditor; }
    Data::Quality Quality() const noexcept { return quality; }
    void SetQuality(Data::Quality value);
    float GetPlayingClipLength() const;

    // Binds the transform textures and the quality keywords to the
    // renderers' materials; callable again.
    void Initialize();

    // The clip index of the first state of that name; -1 when none matches.
    std::int32_t GetClipIndex(std::string_view stateName) const;
    // None outside the clip table.
    const Data::SkinningAnimationClip* GetClip(std::int32_t clipIndex) const;
    // Evaluates the pose at the current times, then advances them.
    void UpdateTime(float timeDelta);

    void OnBecameVisible() override { _isVisible = true; }
    void OnBecameInvisible() override { _isVisible = false; }

protected:
    void Awake() override;
    void Update() override;

private:
    const std::vector<Data::SkinningAnimationClip>& GetClips() const;
    const std::vector<Data::SkinningAnimationState>& GetStates() const;
    void SetNewPlayingClip(const Data::SkinningAnimationClip* clip, bool crossFade);
    void UpdateAnimation(float timeDelta);
    void ApplyRootMotionCrossFade(const Data::SkinningAnimationFrame& from, const Data::SkinningAnimationFrame& to,
                                  float crossFadeFactor, float timeDelta);
    void ApplyRootMotionNoCrossFade(const Data::SkinningAnimationFrame& frame, float timeDelta);
    void UpdateKeywords();

    // The asset Initialize accepted; the clips point into the assets that
    // were current when they started, which stay alive while they play.
    std::shared_ptr<const Data::SkinningAnimation> mAsset;
    std::shared_ptr<const Data::SkinningAnimation> mLastClipAsset;
    std::shared_ptr<const Data::SkinningAnimation> mCurrClipAsset;

    std::vector<std::unique_ptr<Engine::MaterialPropertyBlock>> _propertyBlocks;
    const Data::SkinningAnimationClip* _lastAnimationClip = nullptr;
    const Data::SkinningAnimationClip* _currAnimationClip = nullptr;
    float _lastClipTime = 0;
    float _currClipTime = 0;
    float _crossFadeDuration = 0;
    float _crossFadeProgress = 0;
    bool _isVisible = true;
    bool _isEditor = false;
    Data::Quality quality = Data::Quality::High;
    bool mIsPlaying = false;
};

}  // namespace Framework::GPUSkinning::Rendering
