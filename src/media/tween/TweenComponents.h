#pragma once

#include "framework/base/Delegate.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/routine/Routine.h"
#include "platform/engine/routine/RoutineHandle.h"

#include <cstdint>

namespace EngineFramework {

enum class EaseType : std::int32_t { Line = 0, EaseIn = 1, EaseOut = 2 };
enum class LoopType : std::int32_t { Once = 0, Loop = 1 };
enum class CurveType : std::int32_t { Delay = 0, Scale = 1, Rotation = 2, Translation = 3 };

// Drives one three-component value of its transform to a target at a
// constant speed. A tween's first step runs inside the call that starts it,
// later ones once per frame on scaled time.
class TweenComponent : public Engine::Behaviour {
public:
    bool AutoPlay = false;
    EngineFramework::LoopType LoopType = EngineFramework::LoopType::Once;
    EngineFramework::EaseType EaseType;
    // Units per second; 0 never leaves the start value.
    float Speed = 0;
    Engine::Vector3 Target;

    void Play();
    void Play(const Engine::Vector3& target);
    // The same as routines that end with the tween (never for a loop).
    Engine::Routine PlayRoutine();
    Engine::Routine PlayRoutine(Engine::Vector3 target);
    void Stop() { StopAllRoutines(); }
    bool IsPlaying() const noexcept { return mPlaying; }

protected:
    explicit TweenComponent(EngineFramework::EaseType ease) : EaseType(ease) {}

    virtual Engine::Vector3 Current() const = 0;
    virtual void Write(const Engine::Vector3& value) = 0;
    virtual void RaiseComplete() = 0;
    void OnEnable() override;

private:
    bool Reached(const Engine::Vector3& target) const;
    // Starts the tween; false when the speed refuses it.
    bool Begin(const Engine::Vector3& target);
    Engine::Routine Step();

    float mDuration = 0;
    Engine::RoutineHandle mRoutine;
    Engine::Vector3 mOriginal;
    bool mPlaying = false;
};

class MoveComponent final : public TweenComponent {
public:
    MoveComponent() : TweenComponent(EngineFramework::EaseType::EaseIn) {}

    bool UseLocalPosition = false;
    Framework::MulticastDelegate<void(MoveComponent*)>& CompletEvent() noexcept { return mCompletCallback; }

private:
    Engine::Vector3 Current() const override;
    void Write(const Engine::Vector3& value) override;
    void RaiseComplete() override { mCompletCallback.Invoke(this); }

    Framework::MulticastDelegate<void(MoveComponent*)> mCompletCallback;
};

// World Euler angles in degrees, interpolated as the transform reads them back.
class RotateComponent final : public TweenComponent {
public:
    RotateComponent() : TweenComponent(EngineFramework::EaseType::Line) {}
    Framework::MulticastDelegate<void()>& CompletEvent() noexcept { return mCompletCallback; }

private:
    Engine::Vector3 Current() const override;
    void Write(const Engine::Vector3& value) override;
    void RaiseComplete() override { mCompletCallback.Invoke(); }

    Framework::MulticastDelegate<void()> mCompletCallback;
};

// The local scale.
class ScaleComponent final : public TweenComponent {
public:
    ScaleComponent() : TweenComponent(EngineFramework::EaseType::Line) {}
    Framework::MulticastDelegate<void()>& CompletEvent() noexcept { return mCompletCallback; }

private:
    Engine::Vector3 Current() const override;
    void Write(const Engine::Vector3& value) override;
    void RaiseComplete() override { mCompletCallback.Invoke(); }

    Framework::MulticastDelegate<void()> mCompletCallback;
};

// A wait of scaled time that others poll through IsPlaying.
class DelayComponent final : public Engine::Behaviour {
public:
    float Delay = 0;

    void Play() { Play(Delay); }
    // 0 does nothing; any other value waits Delay seconds (the field).
    void Play(float delay);
    void Stop() { StopAllRoutines(); }
    bool IsPlaying() const noexcept { return mPlaying; }

protected:
    void OnEnable() override { mPlaying = false; }

private:
    Engine::Routine Wait();

    bool mPlaying = false;
};

}  // namespace EngineFramework
