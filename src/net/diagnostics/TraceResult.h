/*
 * Holds the outcome of a trace route as three nested levels: a trace owns its hops, and a hop owns
 * its probes. The hop totals are handed in by the caller; adding a probe does not update them. The
 * field names match the JSON keys.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace NetworkDiagnostics {

// One probe of a hop.
class SingleNodeResult {
public:
    SingleNodeResult() = default;
    SingleNodeResult(std::string targetIp, std::int32_t hop, double delay, bool isFinalRoute, std::string status);

    std::string target_ip;
    std::int32_t hop = 0;
    double delay = 0;
    bool is_final_route = false;
    // "SUCCESSFUL" only when the target itself answered. A router that reports an expired TTL
    // counts as answered, yet its probe carries "FAILED".
    std::string status;
};

// One hop: its probes and what they add up to.
class TracerouteNodeResult {
public:
    TracerouteNodeResult() = default;
    // `avgDelay` is kept to two decimals.
    TracerouteNodeResult(std::string targetIp, std::int32_t hop, double avgDelay, std::int32_t loss, bool isFinalRoute);

    void AddSingleNodeResult(SingleNodeResult result) { single_node_list.push_back(std::move(result)); }

    // The address that answered last at this hop, which may be a router; empty when nothing
    // answered.
    std::string target_ip;
    std::int32_t hop = 0;
    double avg_delay = 0;
    std::int32_t loss = 0;
    bool is_final_route = false;
    std::vector<SingleNodeResult> single_node_list;
};

// Both constructors stamp the current time, replacing the timestamp's default of 0.
class TraceResult {
public:
    // "TRACEROUTE", now, no hops.
    TraceResult();
    TraceResult(std::string hostIp, std::string host, std::string commandStatus);

    void AddTracerouteNodeResult(TracerouteNodeResult result) { traceroute_node_results.push_back(std::move(result)); }

    std::string method = "TRACEROUTE";
    std::string host_ip;
    std::string host;
    std::string command_status;
    std::int64_t timestamp = 0;
    std::string external_ip;
    std::vector<TracerouteNodeResult> traceroute_node_results;

    std::string ToJsonDescription() const;
    std::string ToString() const { return ToJsonDescription(); }
};

class TraceResultBuilder {
public:
    static constexpr const char* CMD_STATUS_SUCCESSFUL = "SUCCESSFUL";
    static constexpr const char* CMD_STATUS_FAILED = "FAILED";

    static TraceResult BuildTraceResult(std::string host, std::string hostIp, bool isSuccessful,
                                        std::vector<TracerouteNodeResult> nodeResults);
};

}  // namespace NetworkDiagnostics
