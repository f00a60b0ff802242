#pragma once

#include "platform/engine/object/Behaviour.h"

namespace EngineFramework {

// The wait indicator: hidden for a short real-time delay after it is
// enabled, so quick answers show nothing, then turning clockwise once per
// loopDuration seconds of frame time.
class LoadingFlag final : public Engine::Behaviour {
public:
    static inline float DelayShow = 0.4f;

    bool InLooping() const noexcept { return _inLooping; }

    static void Register();

    // Authored: seconds per turn; no spin at 0 or below.
    float loopDuration = 3;

protected:
    void OnEnable() override;
    void Update() override;

private:
    float _realTimeShow = 0;
    bool _inLooping = false;
};

}  // namespace EngineFramework
