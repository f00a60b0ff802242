/*
 * Builds clips and curves from the reference pool and hands a clip's curves back when it is
 * cleared. A recycled curve still carries the values of its last use, so each factory sets the
 * fields that its kind of curve needs.
 */
#include "media/tween/TweenClip.h"

#include "framework/reference/ReferencePool.h"

#include <utility>

namespace EngineFramework {

TweenCurve* TweenCurve::Create(EngineFramework::CurveType curveType, const Engine::Vector3& target, float speed) {
    auto* curve = Framework::ReferencePool::Acquire<TweenCurve>();
    // mDelay keeps its old value here; PlayClips reads it for delay curves alone.
    curve->mCurveType = curveType;
    curve->mTarget = target;
    curve->mSpeed = speed;
    return curve;
}

TweenCurve* TweenCurve::CreateDelay(float delay) {
    auto* curve = Framework::ReferencePool::Acquire<TweenCurve>();
    curve->mCurveType = EngineFramework::CurveType::Delay;
    curve->mDelay = delay;
    return curve;
}

TweenClip* TweenClip::Create() { return Framework::ReferencePool::Acquire<TweenClip>(); }

TweenClip* TweenClip::Create(TweenCurve* curve) {
    TweenClip* clip = Create();
    clip->mCurves.push_back(curve);
    return clip;
}

void TweenClip::Clear() {
    // The list is emptied before the first release, so a second Clear finds nothing and a curve is
    // not returned twice. A curve must therefore belong to one clip only.
    for (TweenCurve* curve : std::exchange(mCurves, {})) {
        if (curve != nullptr) Framework::ReferencePool::Release(curve);
    }
}

}  // namespace EngineFramework
