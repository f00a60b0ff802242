#include "gameplay/behaviour_tree/nodes/Wait.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "framework/module/FrameworkManager.h"

namespace Framework::BehaviourTree {

ITimerManager* Wait::TimerManager() {
    // The module's class is looked up once: asking by interface spells its
    // name anew on every call, and running a tree is meant to allocate
    // nothing.
    static const Type* timerModule =
        TypeRegistry::Instance().CoreAssembly().GetType(FrameworkManager::ModuleTypeName(ITimerManager::FullName));
    return timerModule != nullptr ? dynamic_cast<ITimerManager*>(FrameworkManager::GetManager(*timerModule)) : nullptr;
}

void Wait::OnInit(WaitConfig* config) {
    mWaitTime = config != nullptr ? config->WaitTime() : 0.0f;
}

void Wait::OnEnter() {
    mCurrentStatus = Status::Suspended;
    // Entered again while waiting: the old time-out must not resume it later.
    ReleaseTimer();
    ITimerManager* timers = TimerManager();
    if (timers == nullptr) throw FrameworkException("Wait node needs the timer manager.");
    mTimerId = timers->CreateTimeout([this] { OnTimeout(); }, mWaitTime);
    mTimerGeneration = FrameworkManager::Generation();
}

void Wait::OnTimeout() {
    mCurrentStatus = Status::Success;
    UnSuspended();
}

void Wait::ReleaseTimer() {
    if (mTimerId < 0) return;
    // A shutdown since took the module and its timers; a module made later
    // may hand the same id to someone else.
    if (mTimerGeneration == FrameworkManager::Generation()) {
        if (ITimerManager* timers = TimerManager()) timers->RemoveTimer(mTimerId);
    }
    mTimerId = -1;
}

void Wait::OnDestroy() { ReleaseTimer(); }

}  // namespace Framework::BehaviourTree
