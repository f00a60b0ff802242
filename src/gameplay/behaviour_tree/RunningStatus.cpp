/*
 * Gives each status its enumerator's spelling as a view of a string literal, so the result never
 * dangles.
 */
#include "gameplay/behaviour_tree/RunningStatus.h"

namespace Framework::BehaviourTree {

std::string_view EnumName(RunningStatus status) noexcept {
    switch (status) {
        case RunningStatus::Initialization: return "Initialization";
        case RunningStatus::Running: return "Running";
        case RunningStatus::Suspended: return "Suspended";
        case RunningStatus::Success: return "Success";
        case RunningStatus::Failure: return "Failure";
        case RunningStatus::Break: return "Break";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return {};
}

}  // namespace Framework::BehaviourTree
