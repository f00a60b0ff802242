/*
 * Chooses between replacing the loaded scenes and adding to them.
 */
#pragma once

#include <cstdint>

namespace Framework::Scene {

enum class LoadSceneMode : std::int32_t {
    Single = 0,
    Addtive = 1,
};

}  // namespace Framework::Scene
