#pragma once

#include "platform/engine/asset/Sprite.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SpriteRenderer.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {

// Sprites shown FrameInterval frames apart at Samples frames per second.
struct SpriteAnimationClip {
    std::string Name;
    bool Loop = false;
    int Samples = 60;
    int FrameInterval = 12;
    int StartFrame = 0;
    int EndFrame = 0;
    std::vector<std::shared_ptr<Engine::Sprite>> Sprites;
    float FrameTime = 0;
    float Length = 0;
    int mTotalFrame = 0;

    // Computes the timing fields; warns about a clip that cannot play.
    void Init();
    // Samples > 0 and at least one sprite.
    bool Playable() const noexcept { return Samples > 0 && !Sprites.empty(); }
    // None for a clip that cannot play; an index past either end of the
    // sprites is held at that end.
    std::shared_ptr<Engine::Sprite> GetSpriteInTime(float time, bool reversalPlay) const;
    std::shared_ptr<Engine::Sprite> GetSpriteInFrame(int frame, bool reversalPlay) const;
};

// The authored part of a clip. Its "Sprites" are asset references
// (Engine::ReadAssetReference), read while a scene loads; they are not
// written back.
void to_json(nlohmann::json& json, const SpriteAnimationClip& clip);
void from_json(const nlohmann::json& json, SpriteAnimationClip& clip);

// Flips the sprite of a sprite renderer through named clips, once per frame
// on scaled time.
class SpriteAnimation final : public Engine::Behaviour {
public:
    void Play(const std::string& animationName) { Play(animationName, false); }
    void Play(const std::string& animationName, bool reversal);
    void Stop() { mCurrentClip = -1; }
    void Pause() { mPaused = true; }
    void Resume() { mPaused = false; }
    float Speed() const noexcept { return mSpeed; }
    void SetSpeed(float speed) noexcept { mSpeed = speed; }
    // Clips set here after the component woke keep the timing of their own Init.
    std::vector<SpriteAnimationClip>& Clips() noexcept { return mClips; }
    void SetClips(std::vector<SpriteAnimationClip> clips);

    Engine::WeakRef<Engine::SpriteRenderer> mSpriteRenderer;
    bool mPlayAutomatically = false;
    std::string mAnimationName;
    std::vector<SpriteAnimationClip> mClips;

protected:
    void Awake() override;
    void Update() override;

private:
    const SpriteAnimationClip* Current() const;

    int mCurrentClip = -1;  // index into mClips
    float mTimer = 0;
    bool mPaused = false;
    float mSpeed = 1;
    bool mReversalPlay = false;
};

}  // namespace EngineFramework
