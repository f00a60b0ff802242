#pragma once

#include "framework/timer/ITimerManager.h"
#include "gameplay/behaviour_tree/Node.h"
#include "gameplay/behaviour_tree/WaitConfig.h"

#include <cstdint>

namespace Framework::BehaviourTree {

// Suspends for its configured milliseconds of scaled game time, then
// succeeds and resumes its ancestors. Uses the timer module.
class Wait : public Action<WaitConfig> {
public:
    int TimerId() const noexcept { return mTimerId; }
    float WaitTime() const noexcept { return mWaitTime; }

protected:
    void OnInit(WaitConfig* config) override;
    void OnEnter() override;
    void OnExit() override { ReleaseTimer(); }
    void OnStop() override { ReleaseTimer(); }
    void OnReset() override { ReleaseTimer(); }
    void OnDestroy() override;
    Status CheckRunningStatus() override { return mCurrentStatus; }

private:
    // Looked up at each use: a tree may outlive the module.
    static ITimerManager* TimerManager();
    void ReleaseTimer();
    void OnTimeout();

    int mTimerId = -1;
    std::uint64_t mTimerGeneration = 0;
    Status mCurrentStatus = Status::Initialization;
    float mWaitTime = 0;
};

}  // namespace Framework::BehaviourTree
