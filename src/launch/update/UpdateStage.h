/*
 * Names the steps an update event can carry. The update screen switches on them, and the numbers
 * are fixed explicitly.
 */
#pragma once

#include <cstdint>

namespace Corvel {

// What the update screen shows.
enum class UpdateStage : std::int32_t {
    CheckResources = 0,
    CheckResourcesDone = 1,
    Updating = 2,
    StartGame = 3,
    Logining = 4,
    LoginWaitAccept = 5,
    LoginAcceptContinue = 6,
    ForceSetProgress = 7,
    LoadingResources = 8,
    ForceUpdatePanel = 9,
    UnderMaintain = 10,
    SDKInitEnd = 11,
};

}  // namespace Corvel
