#pragma once

#include "framework/base/Delegate.h"
#include "gameplay/behaviour_tree/RunningStatus.h"

#include <cstdint>
#include <vector>

namespace Framework::BehaviourTree {

class IBehaviourTree;
class INodeConfig;

// One node of a running tree. Members named like types are spelt with the
// namespace where the type is meant.
class INode {
public:
    using RunningCompleteHandler = Delegate<void()>;

    virtual ~INode() = default;

    virtual std::int32_t Id() const = 0;
    virtual IBehaviourTree* BehaviourTree() const = 0;
    virtual INode* Parent() const = 0;
    virtual void SetParent(INode* value) = 0;
    virtual const std::vector<INode*>& Childs() const = 0;
    virtual bool Enable() const = 0;
    virtual void SetEnable(bool value) = 0;
    virtual ::Framework::BehaviourTree::RunningStatus RunningStatus() const = 0;
    virtual void SetRunningStatus(::Framework::BehaviourTree::RunningStatus value) = 0;
    virtual void AddRunningComplete(RunningCompleteHandler handler) = 0;
    virtual void RemoveRunningComplete(RunningCompleteHandler handler) = 0;
    virtual void Init(IBehaviourTree* tree, INodeConfig* config) = 0;
    virtual void AddNode(INode* node) = 0;
    virtual void RemoveNode(INode* node) = 0;
    virtual void RemoveAllNode() = 0;
    virtual void Enter() = 0;
    virtual void Execute() = 0;
    virtual void Exit() = 0;
    virtual void Stop() = 0;
    virtual void Reset() = 0;
    // Destroys the children, then hands the node back to the reference pool.
    virtual void Destroy() = 0;
    // Resumes a suspended node; a node that is then done resumes its parent.
    virtual void UnSuspended() = 0;
};

}  // namespace Framework::BehaviourTree
