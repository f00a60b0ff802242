#pragma once

#include "framework/base/Reference.h"
#include "media/tween/TweenComponents.h"
#include "platform/engine/math/Vector3.h"

#include <vector>

namespace EngineFramework {

// One tween of a clip. Clear keeps the fields: Create overwrites them.
class TweenCurve final : public Framework::IReference {
public:
    static TweenCurve* Create(EngineFramework::CurveType curveType, const Engine::Vector3& target, float speed);
    static TweenCurve* CreateDelay(float delay);

    EngineFramework::CurveType CurveType() const noexcept { return mCurveType; }
    const Engine::Vector3& Target() const noexcept { return mTarget; }
    float Speed() const noexcept { return mSpeed; }
    float Delay() const noexcept { return mDelay; }
    void Clear() override {}

private:
    EngineFramework::CurveType mCurveType = EngineFramework::CurveType::Delay;
    Engine::Vector3 mTarget;
    float mSpeed = 0;
    float mDelay = 0;
};

// Curves that start together. The clip owns them: clearing it returns each
// to the pool once.
class TweenClip final : public Framework::IReference {
public:
    static TweenClip* Create();
    static TweenClip* Create(TweenCurve* curve);

    std::vector<TweenCurve*>& Curves() noexcept { return mCurves; }
    void Clear() override;

private:
    std::vector<TweenCurve*> mCurves;
};

}  // namespace EngineFramework
