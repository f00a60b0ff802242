/*
 * Start-up step that has the framework registry create the object-pool manager; callers fetch it
 * from the registry, not from here.
 */
#include "engine/components/ObjectPoolComponent.h"

#include "framework/objectpool/IObjectPoolManager.h"
#include "framework/module/FrameworkManager.h"

namespace EngineFramework {

void ObjectPoolComponent::OnInit() {
    Framework::FrameworkManager::CreateManager<Framework::ObjectPool::IObjectPoolManager>();
}

}  // namespace EngineFramework
