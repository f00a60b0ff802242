#pragma once

#include "framework/module/FrameworkModule.h"
#include "framework/flow/FlowBase.h"
#include "framework/flow/IFlowManager.h"
#include "framework/fsm/IFsmManager.h"

namespace Framework::Flow {

class FlowManager final : public FrameworkModule, public IFlowManager {
public:
    using IFlowManager::AddFlow;
    using IFlowManager::GetFlow;
    using IFlowManager::HasFlow;
    using IFlowManager::StartFlow;
    using IFlowManager::SwitchFlow;

    int Priority() const override { return 0; }
    void Init() override {}
    // Takes the FSM manager, which must exist by now.
    void InitDone() override;
    // The flow machine goes with the FSM manager's shutdown.
    void Shutdown() override {}

    FlowBase* PreFlow() const override;
    FlowBase* CurrentFlow() const override;
    // Each flow's OnInit runs now, in order. A second call raises the FSM
    // manager's already-exist error.
    void InitFlows(std::vector<std::unique_ptr<FlowBase>> flows) override;
    void StartFlow(const Type* flowType) override;
    bool HasFlow(const Type* flowType) const override;
    FlowBase* GetFlow(const Type* flowType) const override;
    bool AddFlow(std::unique_ptr<FlowBase> flow) override;
    void SwitchFlow(const Type* flowType) override;
    FlowBase* GetCurrentFlow() const override;

protected:
    Fsm::IFsm<IFlowManager>& FlowFsm() const override;

private:
    Fsm::IFsmManager* mFsmManager = nullptr;
    Fsm::IFsm<IFlowManager>* mFlowFsm = nullptr;
};

}  // namespace Framework::Flow
