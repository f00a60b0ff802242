/*
 * Runs flows by forwarding nearly every call to one state machine, which the FSM manager creates
 * in InitFlows. InitDone must run before InitFlows, and InitFlows before the forwarding calls;
 * FlowFsm enforces the latter by raising while the machine pointer is null.
 */
#include "framework/flow/FlowManager.h"

#include "framework/module/FrameworkManager.h"
#include "framework/base/Exceptions.h"

#include <utility>

namespace Framework::Flow {

void FlowManager::InitDone() { mFsmManager = FrameworkManager::GetManager<Fsm::IFsmManager>(); }

Fsm::IFsm<IFlowManager>& FlowManager::FlowFsm() const {
    if (mFlowFsm == nullptr) throw FrameworkException("You must initialize flow first.");
    return *mFlowFsm;
}

FlowBase* FlowManager::PreFlow() const { return dynamic_cast<FlowBase*>(FlowFsm().PreState()); }

FlowBase* FlowManager::CurrentFlow() const { return dynamic_cast<FlowBase*>(FlowFsm().CurrentState()); }

void FlowManager::InitFlows(std::vector<std::unique_ptr<FlowBase>> flows) {
    if (mFsmManager == nullptr) throw FrameworkException("FSM manager is invalid.");
    Fsm::Fsm<IFlowManager>::States states;
    states.reserve(flows.size());
    for (auto& flow : flows) states.push_back(std::move(flow));
    // The pointer is set only once CreateFsm returns, so a flow that asks this manager for another
    // flow in its OnInit during this call still gets the "initialize flow first" error.
    mFlowFsm = mFsmManager->CreateFsm<IFlowManager>(std::string(), this, std::move(states));
}

void FlowManager::StartFlow(const Type* flowType) { FlowFsm().Start(flowType); }

bool FlowManager::HasFlow(const Type* flowType) const { return FlowFsm().HasState(flowType); }

FlowBase* FlowManager::GetFlow(const Type* flowType) const {
    return dynamic_cast<FlowBase*>(FlowFsm().GetState(flowType));
}

bool FlowManager::AddFlow(std::unique_ptr<FlowBase> flow) { return FlowFsm().AddState(std::move(flow)); }

void FlowManager::SwitchFlow(const Type* flowType) { FlowFsm().ChangeState(flowType); }

FlowBase* FlowManager::GetCurrentFlow() const {
    // Reads the pointer directly, since FlowFsm would raise when there is no machine.
    return mFlowFsm ? dynamic_cast<FlowBase*>(mFlowFsm->CurrentState()) : nullptr;
}

}  // namespace Framework::Flow
