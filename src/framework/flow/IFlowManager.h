#pragma once

#include "framework/base/Type.h"
#include "framework/fsm/IFsm.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Framework::Flow {

class FlowBase;

// Runs the flows as the states of one machine owned by the manager itself.
// Every operation but GetCurrentFlow raises "You must initialize flow
// first." until InitFlows has made that machine.
class IFlowManager {
public:
    static constexpr std::string_view FullName = "Framework.Flow.IFlowManager";
    virtual ~IFlowManager() = default;

    virtual FlowBase* PreFlow() const = 0;
    virtual FlowBase* CurrentFlow() const = 0;
    virtual void InitFlows(std::vector<std::unique_ptr<FlowBase>> flows) = 0;

    template <class T>
    void StartFlow() {
        FlowFsm().template Start<T>();
    }
    virtual void StartFlow(const Type* flowType) = 0;

    template <class T>
    bool HasFlow() const {
        return FlowFsm().template HasState<T>();
    }
    virtual bool HasFlow(const Type* flowType) const = 0;

    template <class T>
    T* GetFlow() const {
        return FlowFsm().template GetState<T>();
    }
    virtual FlowBase* GetFlow(const Type* flowType) const = 0;

    virtual bool AddFlow(std::unique_ptr<FlowBase> flow) = 0;
    template <class T>
    bool AddFlow() {
        return FlowFsm().template AddState<T>();
    }

    template <class T>
    bool RemoveFlow() {
        return FlowFsm().template RemoveState<T>();
    }

    template <class T>
    void SwitchFlow() {
        FlowFsm().template ChangeState<T>();
    }
    virtual void SwitchFlow(const Type* flowType) = 0;

    // The current flow, or none without a machine, a current state or one
    // that is a flow. Never raises.
    virtual FlowBase* GetCurrentFlow() const = 0;

protected:
    virtual Fsm::IFsm<IFlowManager>& FlowFsm() const = 0;
};

}  // namespace Framework::Flow

#include "framework/flow/FlowBase.h"
