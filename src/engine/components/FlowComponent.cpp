/*
 * Creates the flow manager at initialisation and later builds the authored flows and starts the
 * first. Start does the second part directly when the registry is valid; otherwise it raises a
 * flag that Update checks on its calls until the registry becomes valid.
 */
#include "engine/components/FlowComponent.h"

#include "engine/components/TypeByName.h"
#include "framework/base/Exceptions.h"
#include "framework/flow/FlowBase.h"
#include "framework/flow/IFlowManager.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/scene/Field.h"

#include <memory>

namespace EngineFramework {

using Framework::FrameworkManager;

void FlowComponent::OnInit() { FrameworkManager::CreateManager<Framework::Flow::IFlowManager>(); }

void FlowComponent::Start() {
    // An unset list starts nothing, but a set and empty list still reaches InitFlows and
    // StartFlow.
    if (!mFlowTypeNames) return;
    if (FrameworkManager::IsValid()) {
        DoInitFlows();
    } else {
        _needCheckFrameworkManagerIsDone = true;
    }
}

void FlowComponent::Update() {
    if (_needCheckFrameworkManagerIsDone && FrameworkManager::IsValid()) DoInitFlows();
}

// Drops a start still waiting for the registry; only Start raises the flag again.
void FlowComponent::OnDisable() { _needCheckFrameworkManagerIsDone = false; }

void FlowComponent::DoInitFlows() {
    // Lowered before anything that can throw, so Update does not repeat a failed start.
    _needCheckFrameworkManagerIsDone = false;
    auto* flowManager = FrameworkManager::GetManager<Framework::Flow::IFlowManager>();
    if (flowManager == nullptr) throw Framework::FrameworkException("Flow manager is invalid.");
    std::vector<std::unique_ptr<Framework::Flow::FlowBase>> flows;
    flows.reserve(mFlowTypeNames->size());
    for (const std::string& name : *mFlowTypeNames) flows.push_back(CreateByTypeName<Framework::Flow::FlowBase>(name));
    flowManager->InitFlows(std::move(flows));
    // Passes the type, not an instance, so the flows have to be handed over first.
    flowManager->StartFlow(&ResolveTypeName(mStartFlowTypeName));
}

void FlowComponent::Register() {
    Framework::RegisterType<FlowComponent, EngineFrameworkComponent>("EngineFramework.FlowComponent")
        .AddField(Engine::Field<&FlowComponent::mFlowTypeNames>("mFlowTypeNames"))
        .AddField(Engine::Field<&FlowComponent::mStartFlowTypeName>("mStartFlowTypeName"));
}

}  // namespace EngineFramework
