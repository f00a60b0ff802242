/*
 * Start-up step that has the framework registry create the event manager; the result is not kept.
 */
#include "engine/components/EventComponent.h"

#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"

namespace EngineFramework {

void EventComponent::OnInit() { Framework::FrameworkManager::CreateManager<Framework::Event::IEventManager>(); }

}  // namespace EngineFramework
