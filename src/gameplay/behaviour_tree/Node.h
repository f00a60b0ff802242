#pragma once

#include "framework/base/Exceptions.h"
#include "framework/base/Reference.h"
#include "framework/reference/ReferencePool.h"
#include "gameplay/behaviour_tree/INode.h"
#include "gameplay/behaviour_tree/INodeConfig.h"
#include "gameplay/behaviour_tree/RunningCompleteEvent.h"

#include <algorithm>
#include <vector>

namespace Framework::BehaviourTree {

// The base of every node class. T is the node's configuration class; OnInit
// receives the configuration when it is a T and none otherwise, and copies
// what it keeps: the configuration may go back to the pool once the tree
// is built. Every concrete node class overrides CheckRunningStatus. Nodes
// are made by the reference pool and go back to it through Destroy.
template <class T>
class Node : public IReference, public INode {
public:
    using Status = ::Framework::BehaviourTree::RunningStatus;

    std::int32_t Id() const override { return mId; }
    IBehaviourTree* BehaviourTree() const override { return mBehaviourTree; }
    INode* Parent() const override { return mParent; }
    void SetParent(INode* value) override { mParent = value; }
    const std::vector<INode*>& Childs() const override { return mChilds; }
    bool Enable() const override { return mEnable; }
    void SetEnable(bool value) override { mEnable = value; }
    Status RunningStatus() const override { return mRunningStatus; }
    void SetRunningStatus(Status value) override { mRunningStatus = value; }
    void AddRunningComplete(RunningCompleteHandler handler) override { mRunningComplete.Add(handler); }
    void RemoveRunningComplete(RunningCompleteHandler handler) override { mRunningComplete.Remove(handler); }

    void Init(IBehaviourTree* tree, INodeConfig* config) override {
        mBehaviourTree = tree;
        mRunningStatus = Status::Initialization;
        mReferenced = true;
        mEnable = true;
        mId = config != nullptr ? config->Id() : -1;
        OnInit(dynamic_cast<T*>(config));
    }

    void AddNode(INode* node) override {
        if (node == nullptr || !mReferenced) return;
        if (std::find(mChilds.begin(), mChilds.end(), node) != mChilds.end()) return;
        node->SetParent(this);
        mChilds.push_back(node);
    }
    void RemoveNode(INode* node) override {
        const auto it = std::find(mChilds.begin(), mChilds.end(), node);
        if (it == mChilds.end()) return;
        node->Destroy();
        mChilds.erase(it);
    }
    void RemoveAllNode() override {
        for (INode* child : mChilds) child->Destroy();
        mChilds.clear();
    }

    void Enter() override {
        mRunningStatus = Status::Running;
        OnEnter();
    }
    void Execute() override {
        if (mRunningStatus == Status::Break) return;
        if (!mEnable) {
            mRunningStatus = Status::Success;
            return;
        }
        mRunningStatus = Status::Running;
        OnEnter();
        OnExecute();
        mRunningStatus = CheckRunningStatus();
        if (IsDone(mRunningStatus)) Exit();
    }
    void Exit() override {
        OnExit();
        mRunningComplete.Invoke();
    }
    void Stop() override {
        mRunningStatus = Status::Break;
        for (INode* child : mChilds) child->Stop();
        OnStop();
    }
    void Reset() override {
        mRunningStatus = Status::Initialization;
        for (INode* child : mChilds) child->Reset();
        OnReset();
    }
    void Destroy() override {
        if (!mReferenced) return;
        RemoveAllNode();
        mBehaviourTree = nullptr;
        mId = -1;
        mParent = nullptr;
        mReferenced = false;
        mEnable = false;
        OnDestroy();
        mRunningComplete.Clear();
        ReferencePool::Release(this);
    }
    void UnSuspended() override {
        if (mRunningStatus != Status::Suspended) return;
        // A disabled node counts as done without being evaluated again.
        if (!mEnable) {
            mRunningStatus = Status::Success;
        } else {
            mRunningStatus = CheckRunningStatus();
            const bool exited = IsDone(mRunningStatus);
            if (exited) Exit();
            else OnExecute();
            mRunningStatus = CheckRunningStatus();
            // Done only through the work just resumed: it completes here.
            if (!exited && IsDone(mRunningStatus)) Exit();
        }
        if (!IsDone(mRunningStatus)) return;
        if (mParent != nullptr) mParent->UnSuspended();
        else ResumedRoot();
    }

    void Clear() override {}

protected:
    virtual void OnInit(T* config) { (void)config; }
    virtual void OnEnter() {}
    virtual void OnExecute() {}
    virtual void OnExit() {}
    virtual void OnStop() {}
    virtual void OnReset() {}
    virtual void OnDestroy() {}
    virtual Status CheckRunningStatus() {
        throw NotImplementedException("The node class does not evaluate its status.");
    }

    std::int32_t mId = -1;
    IBehaviourTree* mBehaviourTree = nullptr;
    INode* mParent = nullptr;
    std::vector<INode*> mChilds;
    bool mReferenced = false;
    bool mEnable = false;
    RunningCompleteEvent mRunningComplete;
    Status mRunningStatus = Status::Initialization;

private:
    void ResumedRoot();
};

// Leaves derive from Action.
template <class T>
class Action : public Node<T> {};

namespace detail {
// Lets the tree take the status of its root when a resume finished it
// without a completion being raised (a disabled root).
void RootResumed(IBehaviourTree* tree, INode* root);
}  // namespace detail

template <class T>
void Node<T>::ResumedRoot() {
    detail::RootResumed(mBehaviourTree, this);
}

}  // namespace Framework::BehaviourTree
