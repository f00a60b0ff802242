/*
 * Start-up step that has the framework registry create the state-machine manager; the result is
 * not kept.
 */
#include "engine/components/FsmComponent.h"

#include "framework/fsm/IFsmManager.h"
#include "framework/module/FrameworkManager.h"

namespace EngineFramework {

void FsmComponent::OnInit() { Framework::FrameworkManager::CreateManager<Framework::Fsm::IFsmManager>(); }

}  // namespace EngineFramework
