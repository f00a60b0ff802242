/*
 * Stages of a scene handle as fixed 32-bit values; zero is Error.
 */
#pragma once

#include <cstdint>

namespace Framework::Scene {

enum class SceneStatus : std::int32_t {
    Error = 0,
    Loading = 1,
    Suppended = 2,
    Loaded = 3,
    UnLoading = 4,
};

}  // namespace Framework::Scene
