#pragma once

#include <cstdint>
#include <string_view>

namespace Framework::BehaviourTree {

enum class RunningStatus : std::int32_t {
    Initialization = 0,  // reset, not run yet
    Running = 1,
    Suspended = 2,  // waits for an event; resumed through UnSuspended
    Success = 3,
    Failure = 4,
    Break = 5,  // stopped; Execute does nothing until the next Reset
};

std::string_view EnumName(RunningStatus status) noexcept;

// Success or Failure.
constexpr bool IsDone(RunningStatus status) noexcept {
    return status == RunningStatus::Success || status == RunningStatus::Failure;
}

}  // namespace Framework::BehaviourTree
