/*
 * Gives a flow access to its manager and turns its start and end into analytics events. Three
 * process-wide callbacks steer delivery: an installed track hook receives the event as JSON and
 * ends the matter; otherwise base parameters, flow name and the event's own parameters are merged
 * and passed to the sink. TrackFlowStart has to come before TrackFlowEnd for the end event to
 * carry a duration.
 */
#include "framework/flow/FlowBase.h"

#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Guid.h"
#include "framework/utility/Json.h"
#include "framework/utility/JsonParamsPair.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace Framework::Flow {

namespace {

void CopyInto(FlowBase::Parameters& map, const FlowBase::Parameters* parameters) {
    if (parameters == nullptr) return;
    for (const auto& [key, value] : *parameters) map.Set(key, value);
}

// A function-local static is built on first use, so a callback can be installed even while another
// source file's statics are being initialised.
FlowBase::GATrackImpl& TrackHook() {
    static FlowBase::GATrackImpl hook;
    return hook;
}

FlowBase::DefaultGAParamsOverrideGtter& BaseParameters() {
    static FlowBase::DefaultGAParamsOverrideGtter provider;
    return provider;
}

FlowBase::GAEventSink& EventSink() {
    static FlowBase::GAEventSink sink;
    return sink;
}

}  // namespace

const FlowBase::GATrackImpl& FlowBase::GATrackOverride() { return TrackHook(); }
void FlowBase::SetGATrackOverride(GATrackImpl hook) { TrackHook() = std::move(hook); }
const FlowBase::DefaultGAParamsOverrideGtter& FlowBase::DefaultGaParamsOverride() { return BaseParameters(); }
void FlowBase::SetDefaultGaParamsOverride(DefaultGAParamsOverrideGtter provider) {
    BaseParameters() = std::move(provider);
}
const FlowBase::GAEventSink& FlowBase::DefaultGAEventSink() { return EventSink(); }
void FlowBase::SetDefaultGAEventSink(GAEventSink sink) { EventSink() = std::move(sink); }

IFlowManager* FlowBase::FlowManager() const {
    const auto* fsm = GetFsm();
    return fsm ? fsm->Owner() : nullptr;
}

IFlowManager& FlowBase::RequireManager() const {
    IFlowManager* manager = FlowManager();
    if (manager == nullptr) throw FrameworkException("FSM is invalid.");
    return *manager;
}

void FlowBase::TrackFlowStart(const std::string& flowName) {
    _flowStartTime = Clock::Current().UnixMilliseconds();
    TrackFlowEvent("game_flow_start", flowName, nullptr);
}

void FlowBase::TrackFlowEnd(const std::string& flowName) {
    // Without a recorded start the end is still reported, only without a duration.
    if (!_flowStartTime) {
        TrackFlowEvent("game_flow_end", flowName, nullptr);
        return;
    }
    const std::int64_t duration = Clock::Current().UnixMilliseconds() - *_flowStartTime;
    // Forgetting the start keeps a second end from reporting a duration again. A start at 1000 and
    // an end at 4500 send "3500" once.
    _flowStartTime.reset();
    const Parameters parameters{{"flow_duration_ms", std::to_string(duration)}};
    TrackFlowEvent("game_flow_end", flowName, &parameters);
}

void FlowBase::TrackFlowEvent(const std::string& eventName, const std::string& flowName,
                              const Parameters* parameters) {
    Parameters map;
    // Copies: a hook may replace itself while it runs.
    if (const GATrackImpl hook = GATrackOverride()) {
        // The base parameters are not merged on this path; the JSON holds just flow_name and the
        // event's own entries.
        map.Set("flow_name", flowName);
        CopyInto(map, parameters);
        const std::string uuid = std::to_string(Clock::Current().UnixMilliseconds());
        std::vector<Utility::JsonParamsPair> pairs;
        pairs.reserve(map.size());
        for (const auto& [key, value] : map) pairs.emplace_back(key, value);
        const std::string json = Utility::Json::ToJson(pairs);
        hook(eventName, uuid, NewGuid(), json);
        return;
    }
    if (const DefaultGAParamsOverrideGtter provider = DefaultGaParamsOverride()) {
        for (const auto& [key, value] : provider()) map.Set(key, value);
    }
    // Later writes win, so the flow name is set after the base parameters and before the event's
    // own, which may replace it.
    map.Set("flow_name", flowName);
    CopyInto(map, parameters);
    if (const GAEventSink sink = DefaultGAEventSink()) sink(eventName, map);
}

}  // namespace Framework::Flow
