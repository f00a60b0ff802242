/*
 * Drives baked skinning playback by sampling two clips, the current one and the one being faded
 * out, and sending their frame numbers to the shaders. Initialize accepts the asset and sets up
 * materials, Play or CrossFade picks the clips, and Update then calls UpdateTime with the scaled
 * frame time. UpdateTime first has UpdateAnimation write the pose and move the object, then
 * advances both clip times and the fade. The clip pointers, their times and the fade values are
 * the state that connects these steps.
 */
#include "render/gpuskin/SkinningAnimationPlayer.h"

#include "platform/engine/Time.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/Console.h"
#include "render/gpuskin/Defines.h"
#include "render/gpuskin/Utility.h"

#include <string>

namespace Framework::GPUSkinning::Rendering {

namespace {
// Empty tables with static lifetime let GetClips and GetStates return a reference even when no
// asset was accepted.
const std::vector<Data::SkinningAnimationClip> kNoClips;
const std::vector<Data::SkinningAnimationState> kNoStates;
}  // namespace

// Initialize must come first, since Play looks the clip up in the asset it accepts. A default
// index outside the table leaves the player idle.
void SkinningAnimationPlayer::Awake() {
    Initialize();
    Play(defaultPlayingClipIndex);
}

void SkinningAnimationPlayer::Update() { UpdateTime(Engine::Time::DeltaTime() * speed); }

void SkinningAnimationPlayer::Initialize() {
    // Clips already playing stay valid when this replaces the asset, because mCurrClipAsset and
    // mLastClipAsset hold their own references.
    mAsset = skinningAnimation;
    if (mAsset && mAsset->textures.size() < meshRenderers.size()) {
        Engine::Console::LogError("Skinning animation on " + Name() + ": " + std::to_string(mAsset->textures.size()) +
                                  " textures for " + std::to_string(meshRenderers.size()) + " renderers.");
        mAsset = nullptr;
    }
    if (mAsset && !meshRenderers.empty()) {
        if (_propertyBlocks.empty()) _propertyBlocks.resize(meshRenderers.size());
        for (auto& block : _propertyBlocks) {
            if (!block) block = std::make_unique<Engine::MaterialPropertyBlock>();
        }
        for (std::size_t i = 0; i < meshRenderers.size() && i < mAsset->textures.size(); ++i) {
            const Engine::MeshRenderer* renderer = meshRenderers[i].Get();
            if (renderer == nullptr) continue;
            const Data::SkinningAnimationTexture& texture = mAsset->textures[i];
            // A 512 by 256 texture with 60 bones gives (0.001953125, 0.00390625, 180, 0). These
            // values depend on the asset and not on the playing clip, so they are set on the
            // materials here, while the per-frame data goes through property blocks.
            const Engine::Vector4 params{1.0f / static_cast<float>(texture.textureWidth),
                                         1.0f / static_cast<float>(texture.textureHeight),
                                         static_cast<float>(mAsset->boneCount) * 3.0f, 0};
            for (const auto& material : renderer->SharedMaterials()) {
                if (!material) continue;
                material->SetTexture(Defines::ShaderPropIDTransformTexture, texture.texture);
                material->SetVector(Defines::ShaderPropIDTransformTextureParams, params);
            }
        }
    }
    UpdateKeywords();
}

void SkinningAnimationPlayer::UpdateKeywords() {
    for (const auto& ref : meshRenderers) {
        const Engine::MeshRenderer* renderer = ref.Get();
        if (renderer == nullptr || renderer->SharedMaterials().empty()) return;
        for (const auto& material : renderer->SharedMaterials()) Utility::UpdateKeyword(material.get(), quality);
    }
}

void SkinningAnimationPlayer::SetQuality(Data::Quality value) {
    if (value == quality) return;
    quality = value;
    UpdateKeywords();
}

const std::vector<Data::SkinningAnimationClip>& SkinningAnimationPlayer::GetClips() const {
    return mAsset ? mAsset->clips : kNoClips;
}

const std::vector<Data::SkinningAnimationState>& SkinningAnimationPlayer::GetStates() const {
    return mAsset ? mAsset->states : kNoStates;
}

// The -1 for an unknown name is turned into a null clip by GetClip, which is how Play by name
// comes to ignore it.
std::int32_t SkinningAnimationPlayer::GetClipIndex(std::string_view stateName) const {
    for (const auto& state : GetStates()) {
        if (state.stateName == stateName) return state.clipIndex;
    }
    return -1;
}

// The pointer leads into the accepted asset's own table, so whoever keeps it must also keep that
// asset alive, as SetNewPlayingClip does.
const Data::SkinningAnimationClip* SkinningAnimationPlayer::GetClip(std::int32_t clipIndex) const {
    const auto& clips = GetClips();
    if (clipIndex < 0 || static_cast<std::size_t>(clipIndex) >= clips.size()) return nullptr;
    return &clips[static_cast<std::size_t>(clipIndex)];
}

void SkinningAnimationPlayer::GetClipNames(std::vector<std::string>& list) const {
    list.clear();
    for (const auto& clip : GetClips()) list.push_back(clip.name);
}

// The division relies on the asset's checked length above 0; 0.5 seconds into a 2 second clip
// gives 0.25.
float SkinningAnimationPlayer::NormalizedTime() const {
    return _currAnimationClip ? _currClipTime / _currAnimationClip->length : 0.0f;
}

Data::WrapMode SkinningAnimationPlayer::WrapMode() const {
    return _currAnimationClip ? _currAnimationClip->wrapMode : Data::WrapMode::Once;
}

bool SkinningAnimationPlayer::IsEditor() const {
    return _isEditor && Engine::Application::IsEditor() && !Engine::Application::IsPlaying();
}

float SkinningAnimationPlayer::GetPlayingClipLength() const {
    return _currAnimationClip ? _currAnimationClip->length : 0.0f;
}

// The outgoing clip, its asset and its time must be saved before the current ones are overwritten.
// There is one outgoing slot, so a fade started during another fade drops the older clip and
// blends from the one that was coming in. Each clip pointer changes together with the reference
// that keeps its asset alive.
void SkinningAnimationPlayer::SetNewPlayingClip(const Data::SkinningAnimationClip* clip, bool crossFade) {
    if (crossFade) {
        _lastAnimationClip = _currAnimationClip;
        mLastClipAsset = mCurrClipAsset;
        _lastClipTime = _currClipTime;
    } else {
        _lastAnimationClip = nullptr;
        mLastClipAsset = nullptr;
        _lastClipTime = 0;
    }
    _currAnimationClip = clip;
    mCurrClipAsset = clip ? mAsset : nullptr;
    mIsPlaying = true;
    _currClipTime = 0;
}

void SkinningAnimationPlayer::Play(std::int32_t clipIndex) {
    const Data::SkinningAnimationClip* clip = GetClip(clipIndex);
    if (clip == nullptr) return;
    SetNewPlayingClip(clip, false);
    // A zero step writes the first pose at once instead of waiting for the next Update, and root
    // motion scaled by zero leaves the object where it is.
    UpdateTime(0);
}

void SkinningAnimationPlayer::Play(std::int32_t clipIndex, float normalizedTime) {
    const Data::SkinningAnimationClip* clip = GetClip(clipIndex);
    if (clip == nullptr) return;
    SetNewPlayingClip(clip, false);
    // This must follow SetNewPlayingClip, which resets the clip time to 0.
    _currClipTime = Utility::NormalizeTimeToClipTime(clip, normalizedTime);
    UpdateTime(0);
}

// With no current clip there is nothing to blend from, so the request becomes a plain Play.
// Otherwise the fade is only set up here, and the new clip is first sampled at the next
// UpdateTime.
void SkinningAnimationPlayer::CrossFade(std::int32_t clipIndex, float duration) {
    if (_currAnimationClip == nullptr) {
        Play(clipIndex);
        return;
    }
    const Data::SkinningAnimationClip* target = GetClip(clipIndex);
    // Clips are compared by address, so the same index counts as a different clip once Initialize
    // has taken another asset.
    if (target == _currAnimationClip) return;
    _crossFadeProgress = 0;
    _crossFadeDuration = duration;
    SetNewPlayingClip(target, true);
}

void SkinningAnimationPlayer::UpdateTime(float timeDelta) {
    if (!mIsPlaying || _currAnimationClip == nullptr) return;
    // The pose is taken before time moves. After a fade starts, a first step of 0.1 seconds is
    // therefore drawn with progress 0 and the next one with 0.1.
    UpdateAnimation(timeDelta);
    const Data::SkinningAnimationClip& curr = *_currAnimationClip;
    _currClipTime = Utility::AdvanceTime(curr.wrapMode, curr.length, _currClipTime, timeDelta);
    const bool knownMode = curr.wrapMode == Data::WrapMode::Once || curr.wrapMode == Data::WrapMode::Loop;
    // The outgoing clip advances by its own wrap mode and length, so it keeps moving while it
    // fades instead of freezing on one frame.
    if (knownMode && _lastAnimationClip) {
        _lastClipTime = Utility::AdvanceTime(_lastAnimationClip->wrapMode, _lastAnimationClip->length, _lastClipTime,
                                             timeDelta);
    }
    if (Utility::IsCrossFadeBlending(_lastAnimationClip, _currAnimationClip, _crossFadeDuration, _crossFadeProgress)) {
        _crossFadeProgress += timeDelta;
    } else {
        _crossFadeDuration = 0;
        _crossFadeProgress = 0;
    }
}

// UpdateTime has already checked that the current clip is not null, which the dereference below
// depends on. Frame data is worked out even for an unseen character, because root motion needs the
// current frame index.
void SkinningAnimationPlayer::UpdateAnimation(float timeDelta) {
    std::int32_t lastLast = 0, lastCurr = 0, currLast = 0, currCurr = 0;
    float lastFactor = 0, currFactor = 0;
    Utility::GetFrameData(_lastAnimationClip, _lastClipTime, lastLast, lastCurr, lastFactor);
    Utility::GetFrameData(_currAnimationClip, _currClipTime, currLast, currCurr, currFactor);

    // Culling skips the shader data and the joints but not the root motion below, so an unseen
    // character under CullUpdateTransforms still travels.
    if (_isVisible || cullingMode == Data::CullingMode::AlwaysAnimate) {
        for (std::size_t i = 0; i < meshRenderers.size() && i < _propertyBlocks.size(); ++i) {
            Engine::MeshRenderer* renderer = meshRenderers[i].Get();
            Engine::MaterialPropertyBlock* block = _propertyBlocks[i].get();
            if (renderer == nullptr || block == nullptr) continue;
            // Fetching the renderer's block first keeps properties that other code has set on it;
            // writing back a block with just the skinning values would drop them.
            renderer->GetPropertyBlock(*block);
            Utility::UpdatePlayingData(*block, _lastAnimationClip, lastLast, lastCurr, lastFactor, _currAnimationClip,
                                       currLast, currCurr, currFactor, _crossFadeDuration, _crossFadeProgress);
            renderer->SetPropertyBlock(*block);
        }
        // Progress is passed before duration here, the reverse of the UpdatePlayingData call
        // above. Both are floats, so a swap would compile silently.
        Utility::UpdateJoints(joints, _lastAnimationClip, lastLast, lastCurr, lastFactor, _currAnimationClip, currLast,
                              currCurr, currFactor, _crossFadeProgress, _crossFadeDuration);
    }

    const Data::SkinningAnimationClip& curr = *_currAnimationClip;
    if (!curr.applyRootMotion || IsEditor() || cullingMode == Data::CullingMode::CullCompletely) return;
    if (curr.frames.empty()) return;
    const Data::SkinningAnimationFrame& to = curr.frames[static_cast<std::size_t>(currCurr)];
    if (Utility::IsCrossFadeBlending(_lastAnimationClip, _currAnimationClip, _crossFadeDuration, _crossFadeProgress) &&
        !_lastAnimationClip->frames.empty()) {
        const Data::SkinningAnimationFrame& from = _lastAnimationClip->frames[static_cast<std::size_t>(lastCurr)];
        ApplyRootMotionCrossFade(from, to, Utility::CrossFadeBlendFactor(_crossFadeProgress, _crossFadeDuration),
                                 timeDelta);
    } else {
        ApplyRootMotionNoCrossFade(to, timeDelta);
    }
}

void SkinningAnimationPlayer::ApplyRootMotionCrossFade(const Data::SkinningAnimationFrame& from,
                                                       const Data::SkinningAnimationFrame& to, float crossFadeFactor,
                                                       float timeDelta) {
    const auto blend = [&](const Engine::Vector3& a, const Engine::Vector3& b) {
        const Engine::Vector3 start = a * timeDelta;
        return start + (b * timeDelta - start) * crossFadeFactor;
    };
    Engine::Transform& transform = GetTransform();
    // Translation runs before rotation because the movement is along the object's own axes;
    // turning first would bend this step's direction.
    transform.Translate(blend(from.rootPositionVelocity, to.rootPositionVelocity));
    transform.Rotate(blend(from.rootRotationVelocity, to.rootRotationVelocity));
}

// Velocities are per second, so 90 degrees per second over a 0.02 second step turns the object by
// 1.8 degrees. The order of move and turn matters here as in the cross-fade case.
void SkinningAnimationPlayer::ApplyRootMotionNoCrossFade(const Data::SkinningAnimationFrame& frame, float timeDelta) {
    Engine::Transform& transform = GetTransform();
    transform.Translate(frame.rootPositionVelocity * timeDelta);
    transform.Rotate(frame.rootRotationVelocity * timeDelta);
}

}  // namespace Framework::GPUSkinning::Rendering
