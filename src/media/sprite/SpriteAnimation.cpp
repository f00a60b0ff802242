/*
 * Turns elapsed time into a sprite index and hands that sprite to a renderer once per update. Init
 * derives a clip's frame time, length and frame total from its authored fields, and the lookups
 * depend on those values, so it has to run before a clip is played; Awake does this for the clips
 * present at that moment. Play selects a clip by name and resets the shared timer, which Update
 * then reads and advances. The JSON functions carry the authored settings and leave the derived
 * ones to Init.
 */
#include "media/sprite/SpriteAnimation.h"

#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/services/Console.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace EngineFramework {

void SpriteAnimationClip::Init() {
    const auto count = static_cast<std::int64_t>(Sprites.size());
    if (!Playable()) {
        Engine::Console::LogWarning("Sprite clip '" + Name + "' has no sprites or no samples; it is not played.");
        // Zeroed timing makes GetSpriteInTime return null for this clip, also when an earlier Init
        // had given it valid values.
        FrameTime = 0;
        Length = 0;
        mTotalFrame = 0;
        return;
    }
    FrameTime = 1.0f / static_cast<float>(Samples);
    // The sum is made in 64 bits because the product of two int-sized values can pass the int
    // range. Four sprites with FrameInterval 12 and no start or end frames give 12 * 3 = 36
    // frames, which at 60 samples is a Length of 0.6 seconds.
    const std::int64_t frames = static_cast<std::int64_t>(StartFrame) + EndFrame + static_cast<std::int64_t>(FrameInterval) * (count - 1);
    mTotalFrame = static_cast<int>(std::clamp<std::int64_t>(frames, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    Length = static_cast<float>(frames) / static_cast<float>(Samples);
}

std::shared_ptr<Engine::Sprite> SpriteAnimationClip::GetSpriteInTime(float time, bool reversalPlay) const {
    // The negated comparison also rejects a NaN FrameTime, and a clip whose Init has not run still
    // has 0 here.
    if (!Playable() || !(FrameTime > 0)) return nullptr;
    // Held at the int range: a clip that does not loop keeps counting.
    const double frame = std::floor(static_cast<double>(time) / FrameTime);
    // Casting a double outside the int range is undefined, so the value is clamped first. NaN
    // would pass through the clamp and is replaced by frame 0.
    const double held = std::isnan(frame) ? 0.0
                                          : std::clamp(frame, static_cast<double>(std::numeric_limits<int>::min()),
                                                       static_cast<double>(std::numeric_limits<int>::max()));
    return GetSpriteInFrame(static_cast<int>(held), reversalPlay);
}

std::shared_ptr<Engine::Sprite> SpriteAnimationClip::GetSpriteInFrame(int frame, bool reversalPlay) const {
    if (Sprites.empty()) return nullptr;
    const auto last = static_cast<std::int64_t>(Sprites.size()) - 1;
    std::int64_t f = frame;
    // A single sprite without start or end frames has a total of 0, which cannot be used as a
    // divisor.
    if (mTotalFrame != 0) f %= mTotalFrame;
    const std::int64_t divisor = static_cast<std::int64_t>(FrameInterval) + 1;
    std::int64_t index = 0;
    if (divisor == 0) {
        index = reversalPlay ? last : 0;  // no spacing to divide by
    } else if (reversalPlay) {
        index = last - (f - EndFrame) / divisor;
    } else {
        // With FrameInterval 12 the divisor is 13, so from StartFrame 0 frame 12 still gives
        // sprite 0 and frame 26 gives sprite 2. Reversed with four sprites and EndFrame 0, frame
        // 26 gives 3 - 2 = 1.
        index = (f - StartFrame) / divisor;
    }
    // The index can leave the list: StartFrame 20 at frame 0 gives -20 / 13 = -1, which is held at
    // 0.
    return Sprites[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))];
}

void to_json(nlohmann::json& json, const SpriteAnimationClip& clip) {
    json = {{"Name", clip.Name},           {"Loop", clip.Loop},           {"Samples", clip.Samples},
            {"FrameInterval", clip.FrameInterval}, {"StartFrame", clip.StartFrame}, {"EndFrame", clip.EndFrame}};
}

void from_json(const nlohmann::json& json, SpriteAnimationClip& clip) {
    // Starting from a fresh clip drops old sprites and timing, so Init must run again after
    // reading.
    clip = SpriteAnimationClip{};
    clip.Name = json.value("Name", std::string());
    clip.Loop = json.value("Loop", false);
    clip.Samples = json.value("Samples", 60);
    clip.FrameInterval = json.value("FrameInterval", 12);
    clip.StartFrame = json.value("StartFrame", 0);
    clip.EndFrame = json.value("EndFrame", 0);
    auto sprites = json.find("Sprites");
    if (sprites == json.end()) return;
    if (!sprites->is_array()) throw Framework::FormatException("Sprites: expected a list of asset references");
    clip.Sprites.reserve(sprites->size());
    for (const auto& sprite : *sprites) clip.Sprites.push_back(Engine::ReadAssetReference<Engine::Sprite>(sprite));
}

void SpriteAnimation::SetClips(std::vector<SpriteAnimationClip> clips) {
    mClips = std::move(clips);
    // The old index would select an unrelated clip in the new list.
    mCurrentClip = -1;
}

const SpriteAnimationClip* SpriteAnimation::Current() const {
    // Clips() hands out the list for editing, so the index may have become too large since Play
    // stored it.
    if (mCurrentClip < 0 || mCurrentClip >= static_cast<int>(mClips.size())) return nullptr;
    return &mClips[static_cast<std::size_t>(mCurrentClip)];
}

void SpriteAnimation::Awake() {
    mSpeed = 1;
    mPaused = false;
    mReversalPlay = false;
    if (mSpriteRenderer.Get() == nullptr) mSpriteRenderer = GetSceneObject().GetComponent<Engine::SpriteRenderer>();
    // Timing has to exist before the automatic start below selects a clip.
    for (SpriteAnimationClip& clip : mClips) clip.Init();
    if (!mAnimationName.empty() && mPlayAutomatically) Play(mAnimationName);
}

void SpriteAnimation::Play(const std::string& animationName, bool reversal) {
    for (std::size_t i = 0; i < mClips.size(); ++i) {
        // The first clip of that name wins. If none matches, whatever is playing goes on
        // undisturbed.
        if (mClips[i].Name != animationName) continue;
        mCurrentClip = static_cast<int>(i);
        mPaused = false;
        mTimer = 0;
        mReversalPlay = reversal;
        return;
    }
}

void SpriteAnimation::Update() {
    const SpriteAnimationClip* clip = Current();
    Engine::SpriteRenderer* renderer = mSpriteRenderer.Get();
    if (clip == nullptr || mPaused || renderer == nullptr) return;
    // The overshoot is dropped: with a Length of 0.6, a timer of 0.61 restarts at 0, not at 0.01.
    if (clip->Length < mTimer && clip->Loop) mTimer = 0;
    if (auto sprite = clip->GetSpriteInTime(mTimer, mReversalPlay)) renderer->SetSprite(std::move(sprite));
    // Advanced after drawing, so the first update after Play shows time 0.
    mTimer += Engine::Time::DeltaTime() * mSpeed;
}

}  // namespace EngineFramework
