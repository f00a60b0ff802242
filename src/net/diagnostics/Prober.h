#pragma once

#include "net/diagnostics/Ping.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NetworkDiagnostics {

// The probes as a run sees them: both block the calling pool thread.
class IProber {
public:
    virtual ~IProber() = default;
    virtual PingReply SendWithPingUtility(const boost::asio::ip::address& address, int timeout,
                                          const std::optional<ProbeOptions>& options) = 0;
    virtual PingReply TcpPing(const boost::asio::ip::address& address, int port, int timeout) = 0;
};

// What the runs need of the platform; tests replace any of it.
struct DiagnosticsPlatform {
    // The addresses of a host, in the resolver's order; empty when it has
    // none. Called on a pool thread.
    std::function<std::vector<boost::asio::ip::address>(const std::string& host)> resolve;
    // One prober per run.
    std::function<std::unique_ptr<IProber>()> makeProber;
    // The trace route's pause after every probe.
    std::function<void(std::chrono::milliseconds)> sleep;

    // getaddrinfo, Ping, a thread sleep.
    static DiagnosticsPlatform System();
};

}  // namespace NetworkDiagnostics
