/*
 * Moves a transform value from where it stands to a target over a time derived from distance and
 * speed, one step per frame. Play and PlayRoutine skip a target already reached, Begin records the
 * start value and replaces a running routine, and Step interpolates until the target is written.
 * The derived components supply the reading and writing of position, rotation or scale.
 * DelayComponent stands apart and just counts time.
 */
#include "media/tween/TweenComponents.h"

#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/Console.h"

#include <algorithm>

namespace EngineFramework {

namespace {

// One step below the single-precision value nearest to 1e-10.
constexpr float kReachedSquared = 9.99999944e-11f;

// Maps progress from 0 to 1 onto itself, with both ends fixed, so the last write lands on the
// target. At t = 0.5 EaseIn gives 0.25, EaseOut 0.75 and the linear default 0.5.
float Ease(EaseType ease, float t) {
    switch (ease) {
        case EaseType::EaseIn: return t * t;
        case EaseType::EaseOut: return t * (2 - t);
        default: return t;
    }
}

}  // namespace

bool TweenComponent::Reached(const Engine::Vector3& target) const {
    const Engine::Vector3 d = target - Current();
    // Compares squared lengths, which avoids a square root; the limit equals a distance of about
    // 0.00001.
    return Engine::Vector3::Dot(d, d) < kReachedSquared;
}

void TweenComponent::OnEnable() {
    // A routine ended by deactivation does not reach the line that clears the flag.
    mPlaying = false;
    if (AutoPlay && !Reached(Target)) Play(Target);
}

void TweenComponent::Play() {
    if (!Reached(Target)) Play(Target);
}

void TweenComponent::Play(const Engine::Vector3& target) {
    if (Reached(target)) return;
    Begin(target);
}

bool TweenComponent::Begin(const Engine::Vector3& target) {
    // A negative duration would never end.
    if (Speed < 0) {
        Engine::Console::LogWarning("A tween of '" + Name() + "' has a negative speed; not started.");
        return false;
    }
    mPlaying = true;
    mOriginal = Current();
    Target = target;
    if (mRoutine) StopRoutine(mRoutine);
    // Distance 10 at speed 4 takes 2.5 seconds. Speed 0 gives an infinite duration, so progress
    // stays 0 and the tween does not end. Callers have ruled out a zero distance, which with speed
    // 0 would give NaN.
    mDuration = Engine::Vector3::Distance(mOriginal, target) / Speed;
    // mOriginal, Target and mDuration must be set by now, as Step reads them during this call.
    mRoutine = StartRoutine(Step());
    return true;
}

Engine::Routine TweenComponent::Step() {
    // Copies keep this run steady if the public Target is changed meanwhile. EaseType and LoopType
    // are read live, so switching to Once ends a loop when it next arrives.
    const Engine::Vector3 start = mOriginal;
    const Engine::Vector3 delta = Target - start;
    const float duration = mDuration;
    float timer = 0;
    for (;;) {
        timer += Engine::Time::DeltaTime();
        const float t = std::min(timer / duration, 1.0f);
        Write(start + delta * Ease(EaseType, t));
        if (t >= 1) {
            if (LoopType == EngineFramework::LoopType::Loop) {
                Write(start);
                timer = 0;
            } else if (LoopType == EngineFramework::LoopType::Once) {
                // A handler may start the next tween; this one is no longer held.
                mRoutine = {};
                RaiseComplete();
                mPlaying = false;
                co_return;
            }
        }
        co_await Engine::NextFrame();
    }
}

Engine::Routine TweenComponent::PlayRoutine() {
    if (Reached(Target)) co_return;
    mPlaying = true;
    co_await PlayRoutine(Target);
}

Engine::Routine TweenComponent::PlayRoutine(Engine::Vector3 target) {
    if (Reached(target) || !Begin(target)) co_return;
    // A copy of the handle, so the wait follows this tween and not a later one that replaces
    // mRoutine.
    const Engine::RoutineHandle tween = mRoutine;
    while (tween.IsRunning()) co_await Engine::NextFrame();
}

Engine::Vector3 MoveComponent::Current() const {
    const Engine::Transform& transform = GetSceneObject().GetTransform();
    return UseLocalPosition ? transform.LocalPosition() : transform.Position();
}

void MoveComponent::Write(const Engine::Vector3& value) {
    Engine::Transform& transform = GetSceneObject().GetTransform();
    if (UseLocalPosition) transform.SetLocalPosition(value);
    else transform.SetPosition(value);
}

Engine::Vector3 RotateComponent::Current() const { return GetSceneObject().GetTransform().EulerAngles(); }
void RotateComponent::Write(const Engine::Vector3& value) { GetSceneObject().GetTransform().SetEulerAngles(value); }

Engine::Vector3 ScaleComponent::Current() const { return GetSceneObject().GetTransform().LocalScale(); }
void ScaleComponent::Write(const Engine::Vector3& value) { GetSceneObject().GetTransform().SetLocalScale(value); }

void DelayComponent::Play(float delay) {
    if (delay == 0) return;
    // Set before the start, since a negative Delay lets Wait finish and clear the flag inside the
    // call.
    mPlaying = true;
    StartRoutine(Wait());
}

Engine::Routine DelayComponent::Wait() {
    float elapsed = 0;
    while (elapsed < Delay) {
        // Waiting comes before adding, so the frame that started the delay is not counted. A Delay
        // of 0.05 with frames of 0.02 seconds ends on the third frame.
        co_await Engine::NextFrame();
        elapsed += Engine::Time::DeltaTime();
    }
    mPlaying = false;
}

}  // namespace EngineFramework
