/*
 * Keeps timers in three groups, each advanced by its own phase of the frame. Creation checks the
 * arguments and queues a record in the group's add list; removal only queues an id. The group's
 * next Tick applies both lists to its live table and then checks each live timer, so that table
 * stays unchanged while callbacks run. An id modulo the group count gives its group, which is how
 * RemoveTimer and Has find it without a search.
 */
#include "framework/timer/TimerManager.h"

#include "framework/reference/ReferencePool.h"
#include "framework/base/Exceptions.h"

#include <algorithm>

namespace Framework {

std::string_view EnumName(TimerGroup group) noexcept {
    switch (group) {
    case TimerGroup::Update: return "Update";
    case TimerGroup::LateUpdate: return "LateUpdate";
    case TimerGroup::EndOfFrame: return "EndOfFrame";
    case TimerGroup::MaxCount: return "MaxCount";
    }
    return {};
}

namespace {
constexpr const char* kCreateError = "Create timer error.";
}  // namespace

// Ids come round again after the sequence wraps, so both the live table and the add list are
// searched; a clash with a pending timer would otherwise only show when Tick adds it.
int TimerManager::TimersGroup::NextId() {
    return mAutoId.Next([this](int id) {
        return mTimers.ContainsKey(id) || std::any_of(mAddList.begin(), mAddList.end(),
                                                      [id](const TimerInfo* info) { return info->Id() == id; });
    });
}

// Additions go before removals, so a timer created and removed between two ticks is added, then
// released without firing. Both lists are applied even when paused; only the passing of time
// stops.
void TimerManager::TimersGroup::Tick(float elapseSeconds, bool paused) {
    for (TimerInfo* info : mAddList) mTimers.Add(info->Id(), info);
    mAddList.clear();
    for (int id : mRemoveList) {
        TimerInfo* info = nullptr;
        // An id queued twice, or one that is not live, is not found here and is skipped, so no
        // record is released twice.
        if (mTimers.Remove(id, info)) ReferencePool::Release(info);
    }
    mRemoveList.clear();
    if (paused) return;
    for (auto& [id, info] : mTimers) {
        // A finished timer stays in the table, and counts as live, until the next tick; erasing it
        // here would change the table during the walk.
        if (info->Check(elapseSeconds)) mRemoveList.push_back(id);
    }
}

// Releases live and pending records at once instead of queueing them, so it must not run from a
// timer callback, while Tick is walking the table.
void TimerManager::TimersGroup::Shutdown() {
    for (auto& [id, info] : mTimers) ReferencePool::Release(info);
    mTimers.Clear();
    mRemoveList.clear();
    for (TimerInfo* info : mAddList) ReferencePool::Release(info);
    mAddList.clear();
}

TimerManager::TimerManager() {
    for (int group = 0; group < kGroupCount; ++group) {
        // Slot g holds the group whose ids start from g; GroupOf depends on this match.
        mTimersGroups[static_cast<std::size_t>(group)] = std::make_unique<TimersGroup>(group);
    }
}

TimerManager::~TimerManager() = default;

// Starts unpaused with no timers left over; the id sequences carry on from where they were.
void TimerManager::Init() {
    mPaused = false;
    for (const auto& group : mTimersGroups) group->Shutdown();
}

void TimerManager::Shutdown() {
    for (const auto& group : mTimersGroups) group->Shutdown();
}

void TimerManager::Tick(TimerGroup group, float elapseSeconds, float realElapseSeconds) {
    // Stored before the callbacks run, so they read the times of the current phase, and stored
    // even when paused.
    mElapseSeconds = elapseSeconds;
    mRealElapseSeconds = realElapseSeconds;
    mTimersGroups[static_cast<std::size_t>(group)]->Tick(elapseSeconds, mPaused);
}

void TimerManager::Update(float elapseSeconds, float realElapseSeconds, int frameCount) {
    mFrameCount = frameCount;
    Tick(TimerGroup::Update, elapseSeconds, realElapseSeconds);
}

void TimerManager::LateUpdate(float elapseSeconds, float realElapseSeconds) {
    Tick(TimerGroup::LateUpdate, elapseSeconds, realElapseSeconds);
}

void TimerManager::EndOfFrameUpdate(float elapseSeconds, float realElapseSeconds) {
    Tick(TimerGroup::EndOfFrame, elapseSeconds, realElapseSeconds);
}

int TimerManager::Count() const {
    int count = 0;
    for (const auto& group : mTimersGroups) count += group->Count();
    return count;
}

void TimerManager::GetTimers(Dictionary<int, TimerInfo*>& toWrite) const {
    for (const auto& group : mTimersGroups) {
        for (const auto& [id, info] : group->mTimers) toWrite.Add(id, info);
    }
}

int TimerManager::Create(bool byFrame, float delay, int repeatTimes, float repeatInterval, TimerCallback callback) {
    return Create(TimerGroup::Update, byFrame, delay, repeatTimes, repeatInterval, std::move(callback));
}

int TimerManager::Create(TimerGroup group, bool byFrame, float delay, int repeatTimes, float repeatInterval,
                         TimerCallback callback) {
    const int index = static_cast<int>(group);
    // Written so that NaN fails too: it would make the accumulated time NaN
    // and the timer fire on every tick, as a negative interval would.
    const bool validTimes = delay >= 0 && repeatInterval >= 0;
    // A group of MaxCount has index 3 and is refused here, before it can index the array. Repeat
    // times of -1 pass and mean forever.
    if (!validTimes || repeatTimes == 0 || !callback || index < 0 || index >= kGroupCount) {
        throw FrameworkException(kCreateError);
    }
    TimersGroup& timers = *mTimersGroups[static_cast<std::size_t>(index)];
    const int id = timers.NextId();
    timers.mAddList.push_back(TimerInfo::Create(id, byFrame, delay, repeatTimes, repeatInterval, std::move(callback)));
    return id;
}

int TimerManager::CreateTimeout(TimerCallback callback, float delay) {
    return Create(TimerGroup::Update, false, delay, 1, 0, std::move(callback));
}

int TimerManager::CreateFrameTimeout(TimerCallback callback, int frame) {
    return Create(TimerGroup::Update, true, static_cast<float>(frame), 1, 0, std::move(callback));
}

int TimerManager::CreateTimer(TimerCallback callback, TimeSpan* timeSpan) {
    if (timeSpan == nullptr) throw FrameworkException(kCreateError);
    const TimerGroup group = timeSpan->TimerGroup();
    const float delay = timeSpan->Delay();
    const int times = timeSpan->Times();
    const float interval = timeSpan->Interval();
    // The fields are copied out first because the record belongs to the pool after this. Releasing
    // before Create checks the values gives the span back even when Create raises.
    if (timeSpan->IsFromPool()) ReferencePool::Release(timeSpan);  // a caller's own stays theirs
    return Create(group, false, delay, times, interval, std::move(callback));
}

int TimerManager::CreateTimer(TimerCallback callback, FrameSpan* frameSpan) {
    if (frameSpan == nullptr) throw FrameworkException(kCreateError);
    const TimerGroup group = frameSpan->TimerGroup();
    const auto delay = static_cast<float>(frameSpan->Delay());
    const int times = frameSpan->Times();
    const auto interval = static_cast<float>(frameSpan->Interval());
    if (frameSpan->IsFromPool()) ReferencePool::Release(frameSpan);  // a caller's own stays theirs
    return Create(group, true, delay, times, interval, std::move(callback));
}

// Works because the id stride equals the group count: id 7 gives 7 % 3 = 1, the late update group.
// Negative ids are turned away first, since their remainder could be negative and would be a wild
// index.
TimerManager::TimersGroup* TimerManager::GroupOf(int id) {
    if (id < 0) return nullptr;
    return mTimersGroups[static_cast<std::size_t>(id % kGroupCount)].get();
}

const TimerManager::TimersGroup* TimerManager::GroupOf(int id) const {
    return const_cast<TimerManager*>(this)->GroupOf(id);
}

// The timer stays live until its group's next tick. Removed by a callback of the same group, it
// can still fire later in that walk; removed between ticks, it does not fire again.
void TimerManager::RemoveTimer(int id) {
    if (TimersGroup* group = GroupOf(id)) group->mRemoveList.push_back(id);
}

bool TimerManager::Has(int id) const { return Has(id, nullptr); }

// The group is written even when the id is not live; a timer still in the add list gives false.
bool TimerManager::Has(int id, const TimersGroup** group) const {
    const TimersGroup* found = GroupOf(id);
    if (group != nullptr) *group = found;
    return found != nullptr && found->IsLive(id);
}

}  // namespace Framework
