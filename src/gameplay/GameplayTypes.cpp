/*
 * Enters the behaviour tree configurations, nodes, manager and helpers into the type registry
 * under fixed names, each with its listed bases. RegisterGameplayTypes is the single way in: it
 * runs the engine host's registration, then the three local groups, then the ECS types.
 * BehaviourTree::CreateNode later resolves the type name in a node's configuration and accepts
 * only types assignable to INode. The strings are therefore part of the data format, and changing
 * one breaks configurations that carry the old name.
 */
#include "gameplay/GameplayTypes.h"

#include "engine/EngineFrameworkTypes.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"
#include "gameplay/behaviour_tree/BehaviourTree.h"
#include "gameplay/ecs/ComponentArray.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfigHandle.h"
#include "gameplay/behaviour_tree/BehaviourTreeManager.h"
#include "gameplay/engine/BehaviourTreeComponent.h"
#include "gameplay/engine/BehaviourTreeHelper.h"
#include "framework/module/FrameworkModule.h"
#include "gameplay/behaviour_tree/LogActionConfig.h"
#include "gameplay/behaviour_tree/NodeConfig.h"
#include "gameplay/behaviour_tree/WaitConfig.h"
#include "gameplay/behaviour_tree/nodes/Break.h"
#include "gameplay/behaviour_tree/nodes/Invariant.h"
#include "gameplay/behaviour_tree/nodes/Inverter.h"
#include "gameplay/behaviour_tree/nodes/LogAction.h"
#include "gameplay/behaviour_tree/nodes/ParallelAnd.h"
#include "gameplay/behaviour_tree/nodes/ParallelOr.h"
#include "gameplay/behaviour_tree/nodes/Selector.h"
#include "gameplay/behaviour_tree/nodes/Sequence.h"
#include "gameplay/behaviour_tree/nodes/Wait.h"

#include <mutex>

namespace Framework {

namespace {

// Within each group an interface or base class is registered ahead of the classes that name it as
// a base.
void RegisterBehaviourTreeConfigs() {
    using namespace BehaviourTree;
    RegisterType<IBehaviourTreeConfig>("Framework.BehaviourTree.IBehaviourTreeConfig");
    RegisterType<BehaviourTreeConfig, IReference, IBehaviourTreeConfig>("Framework.BehaviourTree.BehaviourTreeConfig");
    RegisterType<INodeConfig>("Framework.BehaviourTree.INodeConfig");
    RegisterType<NodeConfig, IReference, INodeConfig>("Framework.BehaviourTree.NodeConfig");
    // Names NodeConfig alone; IReference and INodeConfig are listed as bases on NodeConfig's own
    // entry.
    RegisterType<WaitConfig, NodeConfig>("Framework.BehaviourTree.WaitConfig");
    RegisterType<LogActionConfig, NodeConfig>("Framework.BehaviourTree.LogActionConfig");
}

// Node classes of game code register the same way, with IReference and
// INode as bases, into their own code module.
void RegisterBehaviourTreeNodes() {
    using namespace BehaviourTree;
    RegisterType<IBehaviourTree>("Framework.BehaviourTree.IBehaviourTree");
    // Fully qualified because the class shares its name with its namespace, and after the using
    // directive the bare name would be ambiguous.
    RegisterType<::Framework::BehaviourTree::BehaviourTree, IReference, IBehaviourTree>("Framework.BehaviourTree.BehaviourTree");
    RegisterType<INode>("Framework.BehaviourTree.INode");
    // INode as a base is what lets CreateNode accept the type, and IReference is the form in which
    // the reference pool hands the node out.
    RegisterType<Selector, IReference, INode>("Framework.BehaviourTree.Selector");
    RegisterType<Sequence, IReference, INode>("Framework.BehaviourTree.Sequence");
    RegisterType<ParallelAnd, IReference, INode>("Framework.BehaviourTree.ParallelAnd");
    RegisterType<ParallelOr, IReference, INode>("Framework.BehaviourTree.ParallelOr");
    RegisterType<Invariant, IReference, INode>("Framework.BehaviourTree.Invariant");
    RegisterType<Inverter, IReference, INode>("Framework.BehaviourTree.Inverter");
    RegisterType<Break, IReference, INode>("Framework.BehaviourTree.Break");
    RegisterType<Wait, IReference, INode>("Framework.BehaviourTree.Wait");
    RegisterType<LogAction, IReference, INode>("Framework.BehaviourTree.LogAction");
}

void RegisterBehaviourTreeManager() {
    using namespace BehaviourTree;
    RegisterType<IBehaviourTreeManager>("Framework.BehaviourTree.IBehaviourTreeManager");
    // Listed under FrameworkModule instead of IReference, unlike the tree and its nodes, which are
    // acquired from the reference pool.
    RegisterType<BehaviourTreeManager, FrameworkModule, IBehaviourTreeManager>(
        "Framework.BehaviourTree.BehaviourTreeManager");
    RegisterType<IBehaviourTreeHelper>("Framework.BehaviourTree.IBehaviourTreeHelper");
    RegisterType<IBehaviourTreeConfigHandle>("Framework.BehaviourTree.IBehaviourTreeConfigHandle");
    RegisterType<BehaviourTreeConfigHandle, IReference, IBehaviourTreeConfigHandle>(
        "Framework.BehaviourTree.BehaviourTreeConfigHandle");
    // The helper's name starts with "EngineFramework", following its own namespace, while the
    // interface it implements is registered under "Framework.BehaviourTree".
    RegisterType<EngineFramework::BehaviourTreeHelper, Object, IBehaviourTreeHelper>(
        "EngineFramework.BehaviourTreeHelper");
    // The component supplies its own registration, so its name and bases are not set here.
    EngineFramework::BehaviourTreeComponent::Register();
}

}  // namespace

void RegisterGameplayTypes() {
    static std::once_flag once;
    // Concurrent callers wait until the first run has finished, so the types are there when any
    // call returns. If a step throws, the flag stays unset and the next call starts the list again
    // from the top.
    std::call_once(once, [] {
        EngineFramework::RegisterEngineFrameworkTypes();
        RegisterBehaviourTreeConfigs();
        RegisterBehaviourTreeNodes();
        RegisterBehaviourTreeManager();
        Corvel::ECS::RegisterEcsTypes();
    });
}

}  // namespace Framework
