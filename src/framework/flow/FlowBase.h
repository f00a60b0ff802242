#pragma once

#include "framework/base/Dictionary.h"
#include "framework/collections/views/StackOnlyReadOnlyDictionary.h"
#include "framework/flow/IFlowManager.h"
#include "framework/fsm/FsmState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Framework::Flow {

// One step of a sequence that runs once: a state of the flow manager's
// machine that moves on by itself and reports its start and end as
// analytics events.
class FlowBase : public Fsm::FsmState<IFlowManager> {
public:
    using Parameters = Dictionary<std::string, std::string>;
    using ParametersView = Extensions::Collections::StackOnlyReadOnlyDictionary<std::string, std::string>;

    // Replaces the delivery of every event: event name, UTC Unix
    // milliseconds as decimal text, a fresh GUID, and the parameters as a
    // JSON array of JsonParamsPair.
    using GATrackImpl =
        std::function<void(const std::string& eventName, const std::string& uuid, const std::string& localGuid,
                           const std::string& json)>;
    // The base parameters of every event, owned by whoever installs it.
    using DefaultGAParamsOverrideGtter = std::function<ParametersView()>;
    // Where an event goes without a track hook: the SDK's analytics call,
    // installed by the SDK library when it starts. Events are dropped until
    // then.
    using GAEventSink = std::function<void(const std::string& eventName, ParametersView parameters)>;

    // None until installed; each lives for the process. Main thread only.
    static const GATrackImpl& GATrackOverride();
    static void SetGATrackOverride(GATrackImpl hook);
    static const DefaultGAParamsOverrideGtter& DefaultGaParamsOverride();
    static void SetDefaultGaParamsOverride(DefaultGAParamsOverrideGtter provider);
    static const GAEventSink& DefaultGAEventSink();
    static void SetDefaultGAEventSink(GAEventSink sink);

    // The owner of the flow's machine, or none before the flow was added.
    IFlowManager* FlowManager() const;

protected:
    FlowBase() = default;

    template <class T>
    void SwitchFlow() {
        ChangeState<T>();
    }
    void SwitchFlow(const Type* flowType) { ChangeState(flowType); }

    template <class T>
    bool HasFlow() const {
        return RequireManager().template HasFlow<T>();
    }
    bool HasFlow(const Type* flowType) const { return RequireManager().HasFlow(flowType); }
    template <class T>
    T* GetFlow() const {
        return RequireManager().template GetFlow<T>();
    }
    FlowBase* GetFlow(const Type* flowType) const { return RequireManager().GetFlow(flowType); }
    bool AddFlow(std::unique_ptr<FlowBase> flow) { return RequireManager().AddFlow(std::move(flow)); }
    template <class T>
    bool AddFlow() {
        return RequireManager().template AddFlow<T>();
    }
    // Removing the flow itself in its OnExit is safe: it lives until the
    // machine's hooks have returned.
    template <class T>
    bool RemoveFlow() {
        return RequireManager().template RemoveFlow<T>();
    }

    void TrackFlowStart(const std::string& flowName);
    void TrackFlowEnd(const std::string& flowName);
    // `parameters` may be none; its entries replace equal keys, "flow_name"
    // included.
    void TrackFlowEvent(const std::string& eventName, const std::string& flowName, const Parameters* parameters);

private:
    IFlowManager& RequireManager() const;

    std::optional<std::int64_t> _flowStartTime;
};

}  // namespace Framework::Flow
