#pragma once

#include "net/diagnostics/Prober.h"
#include "net/diagnostics/TraceResult.h"

#include <functional>
#include <string>

namespace NetworkDiagnostics {

class TraceRouteRun {
public:
    static constexpr int ProbesPerHop = 3;
    static constexpr auto ProbePause = std::chrono::milliseconds(100);

    // Hops from 1 to `maxHops`, three probes each with the hop as time to
    // live; the destination counts as reached only when a hop's third probe
    // is answered by it. `cancelled` is asked before every hop and probe.
    static TraceResult Run(IProber& prober, const boost::asio::ip::address& target, const std::string& host,
                           int timeout, int maxHops, const std::function<bool()>& cancelled,
                           const std::function<void(std::chrono::milliseconds)>& sleep);
};

}  // namespace NetworkDiagnostics
