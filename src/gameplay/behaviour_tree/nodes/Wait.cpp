#include "gameplay/behaviour_tree/nodes/Wait.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "framework/module/FrameworkManager.h"

namespace Framework::BehaviourTree {

void Wait::OnInit(WaitConfig* config) {
    // The module's class is looked up once: asking by interface spells its
    // name anew on every call, and building a tree is meant to allocate
    // nothing.
    static const Type* timerModule =
        TypeRegistry::Instance().CoreAssembly().GetType(FrameworkManager::ModuleTypeName(ITimerManager::FullName));
    mTimerManager = timerModule != nullptr ? dynamic_cast<ITimerManager*>(FrameworkManager::GetManager(*timerModule))
                                           : nullptr;
    mWaitTime = config != nullptr ? config->WaitTime() : 0.0f;
}

void Wait::OnEnter() {
    mCurrentStatus = Status::Suspended;
    // Entered again while waiting: the old time-out must not resume it later.
    ReleaseTimer();
    if (mTimerManager == nullptr) throw FrameworkException("Wait node needs the timer manager.");
    mTimerId = mTimerManager->CreateTimeout([this] { OnTimeout(); }, mWaitTime);
}

void Wait::OnTimeout() {
    mCurrentStatus = Status::Success;
    UnSuspended();
}

void Wait::ReleaseTimer() {
    if (mTimerId < 0) return;
    if (mTimerManager != nullptr) mTimerManager->RemoveTimer(mTimerId);
    mTimerId = -1;
}

void Wait::OnDestroy() {
    ReleaseTimer();
    mTimerManager = nullptr;
}

}  // namespace Framework::BehaviourTree
