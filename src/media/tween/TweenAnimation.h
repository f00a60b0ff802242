#pragma once

#include "media/tween/TweenClip.h"
#include "media/tween/TweenComponents.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/routine/Routine.h"
#include "platform/engine/routine/RoutineHandle.h"

#include <deque>

namespace EngineFramework {

// Plays clips one after the other on four tween components of its own
// object; the next clip starts once none of them is playing.
class TweenAnimation final : public Engine::Behaviour {
public:
    // The clip belongs to the animation from here on.
    void PlayAnimation(TweenClip* clip);
    bool IsPlaying() const noexcept { return mIsPlaying; }
    void Clear();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Routine PlayClips();
    bool AnyPlaying() const;
    void ReleaseQueued();

    MoveComponent* mMoveComponent = nullptr;
    ScaleComponent* mScaleComponent = nullptr;
    RotateComponent* mRotateComponent = nullptr;
    DelayComponent* mDelayComponent = nullptr;
    std::deque<TweenClip*> mClips;
    Engine::RoutineHandle mRoutine;
    bool mIsPlaying = false;
};

}  // namespace EngineFramework
