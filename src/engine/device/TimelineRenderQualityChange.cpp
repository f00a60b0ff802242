/*
 * Swaps the global quality level on enable and restores it on disable, with the saved level as the
 * only link between the two.
 */
#include "engine/device/TimelineRenderQualityChange.h"

#include "platform/engine/services/display/QualitySettings.h"

#include <algorithm>

namespace Framework::Engine {

namespace {
constexpr int kTimelineQuality = 3;
}

void TimelineRenderQualityChange::OnEnable() {
    _lastQuality = -1;
    const int levels = ::Engine::QualitySettings::LevelCount();
    if (levels <= 0) return;
    _lastQuality = ::Engine::QualitySettings::GetQualityLevel();
    ::Engine::QualitySettings::SetQualityLevel(std::min(kTimelineQuality, levels - 1), true);
}

void TimelineRenderQualityChange::OnDisable() {
    // Skips the restore when nothing was saved, or when the saved index lies beyond the present
    // quality levels.
    if (_lastQuality < 0 || _lastQuality >= ::Engine::QualitySettings::LevelCount()) return;
    ::Engine::QualitySettings::SetQualityLevel(_lastQuality, true);
}

}  // namespace Framework::Engine
