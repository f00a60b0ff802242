#include "gameplay/GameplayTypes.h"

#include "engine/EngineFrameworkTypes.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"
#include "gameplay/behaviour_tree/LogActionConfig.h"
#include "gameplay/behaviour_tree/NodeConfig.h"
#include "gameplay/behaviour_tree/WaitConfig.h"

#include <mutex>

namespace Framework {

namespace {

void RegisterBehaviourTreeConfigs() {
    using namespace BehaviourTree;
    RegisterType<IBehaviourTreeConfig>("Framework.BehaviourTree.IBehaviourTreeConfig");
    RegisterType<BehaviourTreeConfig, IReference, IBehaviourTreeConfig>("Framework.BehaviourTree.BehaviourTreeConfig");
    RegisterType<INodeConfig>("Framework.BehaviourTree.INodeConfig");
    RegisterType<NodeConfig, IReference, INodeConfig>("Framework.BehaviourTree.NodeConfig");
    RegisterType<WaitConfig, NodeConfig>("Framework.BehaviourTree.WaitConfig");
    RegisterType<LogActionConfig, NodeConfig>("Framework.BehaviourTree.LogActionConfig");
}

}  // namespace

void RegisterGameplayTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        EngineFramework::RegisterEngineFrameworkTypes();
        RegisterBehaviourTreeConfigs();
    });
}

}  // namespace Framework
