/*
 * Builds the record of a trace route and writes it as nested JSON: the trace, its hops and the
 * probes of each hop. The builder chooses the command status and moves the finished hops into the
 * result. Serialising walks the hops and probes in the order they were added, so that order is the
 * order of the report.
 */
#include "net/diagnostics/TraceResult.h"

#include "net/diagnostics/JsonWriter.h"
#include "net/diagnostics/MathHelpers.h"
#include "net/diagnostics/PingResult.h"

namespace NetworkDiagnostics {

// The delay of a single probe stays unrounded; only the hop's average is cut to two decimals.
SingleNodeResult::SingleNodeResult(std::string targetIp, std::int32_t hop_, double delay_, bool isFinalRoute,
                                   std::string status_)
    : target_ip(std::move(targetIp)), hop(hop_), delay(delay_), is_final_route(isFinalRoute), status(std::move(status_)) {}

TracerouteNodeResult::TracerouteNodeResult(std::string targetIp, std::int32_t hop_, double avgDelay, std::int32_t loss_,
                                           bool isFinalRoute)
    : target_ip(std::move(targetIp)),
      hop(hop_),
      avg_delay(MathHelpers::RoundTwoDecimals(avgDelay)),
      loss(loss_),
      is_final_route(isFinalRoute) {}

TraceResult::TraceResult() : timestamp(UtcUnixSeconds()) {}

// Takes the address before the host name, the reverse of BuildTraceResult. Both are strings, so
// the compiler would not notice a swap.
TraceResult::TraceResult(std::string hostIp, std::string host_, std::string commandStatus)
    : host_ip(std::move(hostIp)), host(std::move(host_)), command_status(std::move(commandStatus)),
      timestamp(UtcUnixSeconds()) {}

std::string TraceResult::ToJsonDescription() const {
    JsonWriter json;
    json.BeginObject()
        .Key("method").String(method)
        .Key("host_ip").String(host_ip)
        .Key("host").String(host)
        .Key("command_status").String(command_status)
        .Key("timestamp").Int(timestamp)
        .Key("external_ip").String(external_ip)
        .Key("traceroute_node_results").BeginArray();
    // A hop without probes still gets its object, with an empty single_node_list.
    for (const TracerouteNodeResult& node : traceroute_node_results) {
        json.BeginObject()
            .Key("target_ip").String(node.target_ip)
            .Key("hop").Int(node.hop)
            .Key("avg_delay").Double(node.avg_delay)
            .Key("loss").Int(node.loss)
            .Key("is_final_route").Bool(node.is_final_route)
            .Key("single_node_list").BeginArray();
        for (const SingleNodeResult& probe : node.single_node_list) {
            json.BeginObject()
                .Key("target_ip").String(probe.target_ip)
                .Key("hop").Int(probe.hop)
                .Key("delay").Double(probe.delay)
                .Key("is_final_route").Bool(probe.is_final_route)
                .Key("status").String(probe.status)
                .EndObject();
        }
        json.EndArray().EndObject();
    }
    json.EndArray().EndObject();
    return json.Text();
}

TraceResult TraceResultBuilder::BuildTraceResult(std::string host, std::string hostIp, bool isSuccessful,
                                                 std::vector<TracerouteNodeResult> nodeResults) {
    TraceResult result(std::move(hostIp), std::move(host), isSuccessful ? CMD_STATUS_SUCCESSFUL : CMD_STATUS_FAILED);
    // The hops were passed by value, so they can be moved out, along with their probe lists,
    // instead of copied.
    for (TracerouteNodeResult& node : nodeResults) result.AddTracerouteNodeResult(std::move(node));
    return result;
}

}  // namespace NetworkDiagnostics
