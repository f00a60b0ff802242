/*
 * Runs queued clips in sequence through one routine that spreads the curves of a clip over four
 * components added in Awake. PlayAnimation appends to the queue and starts the routine if none is
 * running; the routine starts the curves together, then polls the components each frame before it
 * takes the next clip. Awake must have run before clips are played, since the component pointers
 * are null until then. Clips are pooled objects, returned either by the routine or by
 * ReleaseQueued.
 */
#include "media/tween/TweenAnimation.h"

#include "framework/reference/ReferencePool.h"
#include "platform/engine/object/SceneObject.h"

namespace EngineFramework {

void TweenAnimation::Awake() {
    mIsPlaying = false;
    ReleaseQueued();
    Engine::SceneObject& object = GetSceneObject();
    mMoveComponent = &object.AddComponent<MoveComponent>();
    mScaleComponent = &object.AddComponent<ScaleComponent>();
    mRotateComponent = &object.AddComponent<RotateComponent>();
    mDelayComponent = &object.AddComponent<DelayComponent>();
}

// The clip in play needs no release here: PlayClips returns it to the pool before it starts
// waiting.
void TweenAnimation::OnDestroy() { ReleaseQueued(); }

void TweenAnimation::ReleaseQueued() {
    while (!mClips.empty()) {
        TweenClip* clip = mClips.front();
        mClips.pop_front();
        Framework::ReferencePool::Release(clip);
    }
}

void TweenAnimation::PlayAnimation(TweenClip* clip) {
    mIsPlaying = true;
    // Queued before the routine starts, because PlayClips ends at once when it finds the queue
    // empty.
    mClips.push_back(clip);
    // A routine ended by deactivation is no longer held.
    if (!mRoutine.IsRunning()) mRoutine = StartRoutine(PlayClips());
}

bool TweenAnimation::AnyPlaying() const {
    return mMoveComponent->IsPlaying() || mScaleComponent->IsPlaying() || mRotateComponent->IsPlaying() ||
           mDelayComponent->IsPlaying();
}

Engine::Routine TweenAnimation::PlayClips() {
    for (;;) {
        if (mClips.empty()) {
            mRoutine = {};
            mIsPlaying = false;
            co_return;
        }
        TweenClip* clip = mClips.front();
        mClips.pop_front();
        for (const TweenCurve* curve : clip->Curves()) {
            TweenComponent* tween = nullptr;
            switch (curve->CurveType()) {
                case CurveType::Delay:
                    // The field is set as well as the argument passed, because the wait inside
                    // DelayComponent reads the field.
                    mDelayComponent->Delay = curve->Delay();
                    mDelayComponent->Play(curve->Delay());
                    continue;
                case CurveType::Scale: tween = mScaleComponent; break;
                case CurveType::Rotation: tween = mRotateComponent; break;
                case CurveType::Translation: tween = mMoveComponent; break;
            }
            if (tween == nullptr) continue;
            tween->Target = curve->Target();
            tween->Speed = curve->Speed();
            tween->Play();
        }
        // The components have copied target, speed and delay by now, so the clip can go back to
        // the pool while its tweens still run.
        Framework::ReferencePool::Release(clip);
        while (AnyPlaying()) co_await Engine::NextFrame();
    }
}

void TweenAnimation::Clear() {
    // Stopped first, so the routine cannot take another clip. It then no longer reaches its own
    // end, which is why mIsPlaying is cleared here too.
    if (mRoutine) StopRoutine(mRoutine);
    ReleaseQueued();
    mIsPlaying = false;
    mMoveComponent->Stop();
    mScaleComponent->Stop();
    mRotateComponent->Stop();
    mDelayComponent->Stop();
    mRoutine = {};
}

}  // namespace EngineFramework
