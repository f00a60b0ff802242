/*
 * Obtains the behaviour-tree manager at initialization, builds a helper from the authored type
 * name and hands it over. Register records the class and its name field in the type system.
 */
#include "gameplay/engine/BehaviourTreeComponent.h"

#include "engine/components/TypeByName.h"
#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "gameplay/behaviour_tree/IBehaviourTreeManager.h"
#include "platform/engine/scene/Field.h"

#include <memory>

namespace EngineFramework {

void BehaviourTreeComponent::OnInit() {
    auto* manager =
        Framework::FrameworkManager::CreateManager<Framework::BehaviourTree::IBehaviourTreeManager>();
    // Without a manager the type name is not looked at and no helper is made.
    if (manager == nullptr) return;
    std::shared_ptr<Framework::BehaviourTree::IBehaviourTreeHelper> helper =
        CreateByTypeName<Framework::BehaviourTree::IBehaviourTreeHelper>(mBehaviourTreeHelperTypeName);
    if (!helper) throw Framework::FrameworkException("Create BehaviourTreeHelper failed.");
    // The local pointer is empty afterwards; the manager receives this reference to the helper.
    manager->SetHelper(std::move(helper));
}

void BehaviourTreeComponent::Register() {
    Framework::RegisterType<BehaviourTreeComponent, EngineFrameworkComponent>("EngineFramework.BehaviourTreeComponent")
        .AddField(Engine::Field<&BehaviourTreeComponent::mBehaviourTreeHelperTypeName>("mBehaviourTreeHelperTypeName"));
}

}  // namespace EngineFramework
