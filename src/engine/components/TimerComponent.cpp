/*
 * Start-up step that has the framework registry create the timer manager; the result is not kept.
 */
#include "engine/components/TimerComponent.h"

#include "framework/timer/ITimerManager.h"
#include "framework/module/FrameworkManager.h"

namespace EngineFramework {

void TimerComponent::OnInit() { Framework::FrameworkManager::CreateManager<Framework::ITimerManager>(); }

}  // namespace EngineFramework
