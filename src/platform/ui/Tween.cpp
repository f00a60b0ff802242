/*
 * Steps values over time and writes them to their targets. The factory functions hand each new
 * tween to one shared runner, whose Update advances it by the frame time and drops it once
 * inactive. Advance answers the seconds left past the end, which lets a sequence pass the rest of
 * a frame on to its next part. An appended tween leaves the runner's list, so the sequence alone
 * steps it.
 */
#include "platform/ui/Tween.h"

#include "framework/base/Type.h"
#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/ui/graphics/Graphic.h"

#include <algorithm>

namespace Engine::UI {

namespace {

class AlphaTween final : public Tween {
public:
    AlphaTween(Graphic& graphic, float to, float duration) : Tween(duration), mTarget(&graphic), mTo(to) {}

private:
    // Read at the first step, not at construction, so a fade inside a sequence starts from the
    // alpha the earlier parts left.
    void Begin() override {
        if (Graphic* live = mTarget.Get()) mFrom = live->Color().a;
    }
    void Apply(float eased) override {
        Graphic* live = mTarget.Get();
        if (live == nullptr) return;
        // Read afresh at each step so that only alpha is overwritten and a colour set during the
        // fade survives.
        Engine::Color color = live->Color();
        // Halfway through the time the eased value is 1 - 0.5 * 0.5 = 0.75, so a fade from 1 to 0
        // then stands at 0.25.
        color.a = mFrom + (mTo - mFrom) * eased;
        live->SetColor(color);
    }
    bool TargetAlive() const override { return mTarget.Get() != nullptr; }

    WeakRef<Graphic> mTarget;
    float mFrom = 0;
    float mTo;
};

class ScaleTween final : public Tween {
public:
    ScaleTween(Transform& transform, const Vector3& to, float duration)
        : Tween(duration), mTarget(&transform.GetSceneObject()), mTo(to) {}

private:
    void Begin() override {
        if (SceneObject* live = mTarget.Get()) mFrom = live->GetTransform().LocalScale();
    }
    void Apply(float eased) override {
        SceneObject* live = mTarget.Get();
        if (live == nullptr) return;
        live->GetTransform().SetLocalScale(mFrom + (mTo - mFrom) * eased);
    }
    bool TargetAlive() const override { return mTarget.Get() != nullptr; }

    // The transform lives exactly as long as its object.
    WeakRef<SceneObject> mTarget;
    Vector3 mFrom;
    Vector3 mTo;
};

}  // namespace

float Tween::Advance(float dt) {
    if (!IsActive()) return dt;
    if (!TargetAlive()) {
        mKilled = true;
        // The whole step is handed back, so a sequence goes on to its next part in the same frame.
        return dt;
    }
    if (!mStarted) {
        mStarted = true;
        Begin();
    }
    mElapsed += dt;
    // False at once for a duration of 0, so the division never meets a zero and the tween ends on
    // its first step.
    if (mElapsed < mDuration) {
        Apply(EaseOutQuad(mElapsed / mDuration));
        return 0;
    }
    const float left = mElapsed - mDuration;
    Apply(1.0f);
    Finish();
    return left;
}

void Tween::Finish() {
    // Set before the callback, which therefore finds the tween already inactive.
    mComplete = true;
    if (auto callback = std::move(mOnComplete)) callback();
}

Sequence& Sequence::Append(const TweenPtr& tween) {
    if (tween == nullptr) return *this;
    TweenRunner::Stop(tween.get());
    mParts.push_back(tween);
    return *this;
}

float Sequence::Advance(float dt) {
    // A sequence without parts finishes on its first step, so parts have to be appended before the
    // runner next updates.
    if (!IsActive()) return dt;
    while (mCurrent < mParts.size()) {
        Tween& part = *mParts[mCurrent];
        dt = part.Advance(dt);
        // A part that is still active has used up all of the step.
        if (part.IsActive()) return 0;
        ++mCurrent;
    }
    Finish();
    return dt;
}

TweenPtr FadeAlpha(Graphic& graphic, float to, float duration) {
    auto tween = std::make_shared<AlphaTween>(graphic, to, duration);
    TweenRunner::Play(tween);
    return tween;
}

TweenPtr ScaleTo(Transform& transform, const Vector3& to, float duration) {
    auto tween = std::make_shared<ScaleTween>(transform, to, duration);
    TweenRunner::Play(tween);
    return tween;
}

std::shared_ptr<Sequence> NewSequence() {
    auto sequence = std::make_shared<Sequence>();
    TweenRunner::Play(sequence);
    return sequence;
}

TweenRunner& TweenRunner::Instance() {
    static WeakRef<TweenRunner> runner;
    // A destroyed runner is replaced on the next use; Stop and Playing also create one when there
    // is none.
    if (TweenRunner* live = runner.Get(); live != nullptr && !live->IsDestroyed()) return *live;
    auto& object = SceneObject::Create("TweenRunner");
    runner = &object.AddComponent<TweenRunner>();
    return *runner.Get();
}

void TweenRunner::Play(const TweenPtr& tween) { Instance().mTweens.push_back(tween); }

void TweenRunner::Stop(const Tween* tween) {
    auto& tweens = Instance().mTweens;
    tweens.erase(std::remove_if(tweens.begin(), tweens.end(), [tween](const TweenPtr& t) { return t.get() == tween; }),
                 tweens.end());
}

std::size_t TweenRunner::Playing() { return Instance().mTweens.size(); }

void TweenRunner::Update() {
    // A callback may start or stop tweens: step a copy.
    const std::vector<TweenPtr> stepping = mTweens;
    const float dt = Time::DeltaTime();
    for (const TweenPtr& tween : stepping) tween->Advance(dt);
    // Filters the live list, not the copy, so a tween started by a callback stays and takes its
    // first step next frame.
    std::erase_if(mTweens, [](const TweenPtr& tween) { return !tween->IsActive(); });
}

void TweenRunner::OnDestroy() { mTweens.clear(); }

void TweenRunner::Register() { Framework::RegisterType<TweenRunner, Behaviour>("Engine.UI.TweenRunner"); }

}  // namespace Engine::UI
