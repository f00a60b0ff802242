#pragma once

#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine {
class Transform;
}

namespace Engine::UI {

class Graphic;

// A change of one value over a time, stepped each frame by the scaled frame
// time with one easing (ease-out quadratic). A tween whose target is
// destroyed ends without its callback.
class Tween {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    float Duration() const noexcept { return mDuration; }
    bool IsComplete() const noexcept { return mComplete; }
    bool IsKilled() const noexcept { return mKilled; }
    // Neither completed nor killed.
    bool IsActive() const noexcept { return !mComplete && !mKilled; }
    // Runs once, after the last value was written.
    Tween& OnComplete(std::function<void()> callback) {
        mOnComplete = std::move(callback);
        return *this;
    }
    // Stops where it is: no last value, no callback.
    void Kill() noexcept { mKilled = true; }

    static float EaseOutQuad(float t) noexcept { return 1.0f - (1.0f - t) * (1.0f - t); }

protected:
    explicit Tween(float duration) : mDuration(duration > 0 ? duration : 0) {}
    // The value at eased progress 0..1; the first call comes when the tween
    // starts, which is when it reads its start value.
    virtual void Begin() {}
    virtual void Apply(float eased) = 0;
    virtual bool TargetAlive() const { return true; }

    // Steps by `dt` seconds; answers the time left over past the end.
    virtual float Advance(float dt);
    void Finish();

private:
    friend class Sequence;
    friend class TweenRunner;

    float mDuration;
    float mElapsed = 0;
    bool mStarted = false;
    bool mComplete = false;
    bool mKilled = false;
    std::function<void()> mOnComplete;
};

using TweenPtr = std::shared_ptr<Tween>;

// Tweens run one after another; the sequence's callback comes after the
// last one's.
class Sequence final : public Tween {
public:
    // Takes the tween out of separate play.
    Sequence& Append(const TweenPtr& tween);

    Sequence() : Tween(0) {}

private:
    void Apply(float) override {}
    float Advance(float dt) override;

    std::vector<TweenPtr> mParts;
    std::size_t mCurrent = 0;
};

// Each starts playing at once.
TweenPtr FadeAlpha(Graphic& graphic, float to, float duration);
TweenPtr ScaleTo(Transform& transform, const Vector3& to, float duration);
std::shared_ptr<Sequence> NewSequence();

// Steps the playing tweens in its update; made on first use on an object of
// its own.
class TweenRunner final : public Behaviour {
public:
    static void Play(const TweenPtr& tween);
    static void Stop(const Tween* tween);
    // Tweens still playing.
    static std::size_t Playing();

    void Update() override;
    void OnDestroy() override;

    static void Register();

private:
    static TweenRunner& Instance();
    std::vector<TweenPtr> mTweens;
};

}  // namespace Engine::UI
