/*
 * Traces the route to a target by sending probes with a growing TTL, so that routers further along
 * the path report themselves. The probes of a hop are summed up into one node, and the nodes
 * become the trace result. The loop ends at the target, at the hop limit or on a cancel.
 */
#include "net/diagnostics/TraceRouteRun.h"

namespace NetworkDiagnostics {

TraceResult TraceRouteRun::Run(IProber& prober, const boost::asio::ip::address& target, const std::string& host,
                            int timeout, int maxHops, const std::function<bool()>& cancelled,
                            const std::function<void(std::chrono::milliseconds)>& sleep) {
    std::vector<TracerouteNodeResult> hops;
    bool successful = false;
    for (int hop = 1; hop <= maxHops; ++hop) {
        if (cancelled()) break;
        std::vector<SingleNodeResult> probes;
        bool reached = false;
        std::string targetIp;
        bool finalRoute = false;
        int lost = 0;
        double timeSum = 0;
        for (int attempt = 1; attempt <= ProbesPerHop; ++attempt) {
            if (cancelled()) break;
            // The hop number is the TTL: hop 3 asks the third router on the path to answer.
            const auto reply = prober.SendWithPingUtility(target, timeout, ProbeOptions(hop, true));
            const bool success = reply.Status() == PingStatus::Success;
            const double delay = reply.RoundtripTime();
            if (IsAnswered(reply.Status())) {
                targetIp = reply.Address().to_string();
                timeSum += delay;
                if (success) {
                    // Stays set for the rest of the hop, even if a later probe is lost.
                    finalRoute = true;
                    // Only a success on the hop's last probe ends the trace and marks it
                    // successful.
                    if (attempt == ProbesPerHop) successful = reached = true;
                }
            } else {
                ++lost;
            }
            // A lost probe repeats the address of an earlier answer in this hop, or is empty
            // before the first one.
            probes.emplace_back(targetIp, hop, delay, finalRoute, success ? "SUCCESSFUL" : "FAILED");
            sleep(ProbePause);
        }
        // Divided by the probes that were not lost, even when a cancel cut
        // the hop short.
        const int answered = ProbesPerHop - lost;
        TracerouteNodeResult node(targetIp, hop, answered >= 1 ? timeSum / answered : 0, lost, finalRoute);
        for (SingleNodeResult& probe : probes) node.AddSingleNodeResult(std::move(probe));
        hops.push_back(std::move(node));
        if (reached) break;
    }
    return TraceResultBuilder::BuildTraceResult(host, target.to_string(), successful, std::move(hops));
}

}  // namespace NetworkDiagnostics
