#pragma once

#include "framework/module/FrameworkModule.h"
#include "framework/module/IEndOfFrameUpdateModule.h"
#include "framework/module/ILateUpdateModule.h"
#include "framework/module/IUpdateModule.h"
#include "framework/timer/ITimerManager.h"
#include "framework/timer/TimerGroup.h"
#include "framework/timer/TimerIdSequence.h"

#include <array>
#include <memory>
#include <vector>

namespace Framework {

// The registry's timer manager: three timer groups advanced in the update,
// late update and end-of-frame ticks. Main thread only.
class TimerManager final : public FrameworkModule,
                           public ITimerManager,
                           public IUpdateModule,
                           public ILateUpdateModule,
                           public IEndOfFrameUpdateModule {
public:
    // The timers of one group, with its id sequence (below).
    class TimersGroup;

    TimerManager();
    ~TimerManager() override;

    int Priority() const override { return -11; }
    void Init() override;
    void InitDone() override {}
    void Shutdown() override;
    void Update(float elapseSeconds, float realElapseSeconds, int frameCount) override;
    void LateUpdate(float elapseSeconds, float realElapseSeconds) override;
    void EndOfFrameUpdate(float elapseSeconds, float realElapseSeconds) override;

    int Count() const override;
    void GetTimers(Dictionary<int, TimerInfo*>& toWrite) const override;
    bool Paused() const override { return mPaused; }
    void SetPaused(bool value) override { mPaused = value; }
    int CreateTimeout(TimerCallback callback, float delay) override;
    int CreateFrameTimeout(TimerCallback callback, int frame) override;
    int CreateTimer(TimerCallback callback, TimeSpan* timeSpan) override;
    int CreateTimer(TimerCallback callback, FrameSpan* frameSpan) override;
    void RemoveTimer(int id) override;
    bool Has(int id) const override;
    int FrameCount() const override { return mFrameCount; }
    float ElapseSeconds() const override { return mElapseSeconds; }
    float RealElapseSeconds() const override { return mRealElapseSeconds; }

    // Every creation form leads here; "Create timer error." for a negative
    // or NaN delay or interval, zero repeat times, no callback or no such
    // group.
    int Create(bool byFrame, float delay, int repeatTimes, float repeatInterval, TimerCallback callback);
    int Create(TimerGroup group, bool byFrame, float delay, int repeatTimes, float repeatInterval,
               TimerCallback callback);
    // Whether the id is live in its group, and which group that is (none for
    // an id no group hands out).
    bool Has(int id, const TimersGroup** group) const;

private:
    static constexpr int kGroupCount = static_cast<int>(TimerGroup::MaxCount);

    TimersGroup* GroupOf(int id);
    const TimersGroup* GroupOf(int id) const;
    void Tick(TimerGroup group, float elapseSeconds, float realElapseSeconds);

    bool mPaused = false;
    std::array<std::unique_ptr<TimersGroup>, kGroupCount> mTimersGroups;
    int mFrameCount = 0;
    float mElapseSeconds = 0;
    float mRealElapseSeconds = 0;
};

class TimerManager::TimersGroup {
public:
    explicit TimersGroup(int groupNumber) : mAutoId(groupNumber) {}
    TimersGroup(const TimersGroup&) = delete;
    TimersGroup& operator=(const TimersGroup&) = delete;
    ~TimersGroup() { Shutdown(); }

    int Count() const noexcept { return mTimers.Count(); }
    bool IsLive(int id) const { return mTimers.ContainsKey(id); }

private:
    friend class TimerManager;
    int NextId();
    void Tick(float elapseSeconds, bool paused);
    void Shutdown();

    TimerIdSequence mAutoId;
    Dictionary<int, TimerInfo*> mTimers;
    std::vector<int> mRemoveList;
    std::vector<TimerInfo*> mAddList;
};

}  // namespace Framework
