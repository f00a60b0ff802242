#pragma once

#include "platform/engine/object/Behaviour.h"

#include <cstdint>

namespace Framework::Engine {

// Raises the quality level to 3 (the last level when there are fewer) while
// it is enabled, for a timeline that needs it, and puts back the level it
// found when disabled. Without quality levels it changes nothing.
class TimelineRenderQualityChange : public ::Engine::Behaviour {
protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The level found at enable; -1 when enabling changed nothing.
    std::int32_t _lastQuality = -1;
};

}  // namespace Framework::Engine
