#pragma once

#include "net/diagnostics/ClientIpAddress.h"
#include "net/diagnostics/Prober.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace NetworkDiagnostics {

// Measures the path to a host (ping, TCP ping, trace route) and reports
// each run to the log service. Everything is process-wide and callable from
// any thread; results go only to the log service, failures only to the
// engine's log.
class NetworkDiagnostics {
public:
    NetworkDiagnostics() = default;

    // `host`: a host name, an address literal, or an http:// or https://
    // URL whose host and port (or the scheme's) are used. `timeout` is per
    // probe, in ms. Returns at once; at most one run per kind, host and tag
    // at a time.
    static void RunAll(const std::string& host, int port, const nlohmann::ordered_json& baseObj,
                       const std::string& tag, int timeout, int maxHops);

    // Where reports go; empty (the start) sends nothing.
    static std::string SetSlsUrl(std::string url);
    // The IP-location service ("http(s)://host[:port]") and the product id
    // sent as its "appId" and "gameId"; until set, no lookup is made and
    // the records carry no external address.
    static void SetIpLocationService(std::string baseUrl, std::string productId);
    static void SetSendEnabled(bool enabled);
    static void Cancel();

    // Threads of the runs' pool (4 by default); read at the first run.
    static void SetPoolThreadCount(int threads);
    // Tests replace the resolver, the probes and the pause; none restores
    // the system's.
    static void SetPlatform(std::optional<DiagnosticsPlatform> platform);
    // Whether every run started so far has ended within `timeout`.
    static bool WaitIdle(std::chrono::milliseconds timeout);

    // Each starts one run (when its key is admitted).
    static void Ping(const std::string& address, const std::string& baseJsonData, const std::string& tag, int timeout);
    static void TcpPing(const std::string& address, int port, const std::string& baseJsonData, const std::string& tag,
                        int timeout);
    static void TraceRoute(const std::string& address, const std::string& baseJsonData, const std::string& tag,
                           int timeout, int maxHops);

    // Admits a run key: free, or admitted 60 s ago or more.
    static bool CheckReq(const std::string& key);
    static void ResetReq(const std::string& key);
    static void ResetCancelToken();
    static bool IsCancelled();

    // None when unset, failed, unreadable or not a success status.
    static std::optional<ClientIpAddress> GetExternalIp();
    // Posts one report; failure statuses are retried `tryCount` times.
    // Raises when the exchange itself fails.
    static void Upload(const std::string& evt, const std::string& baseLog, const std::string& extLog, int tryCount);
};

// The name of an HTTP status as the engine's log shows it
// ("InternalServerError"); the number for a status without one.
std::string HttpStatusName(int status);

// The host and port RunAll works with: a URL's own, else as given.
struct DiagnosticsTarget {
    std::string host;
    int port = 0;
};
DiagnosticsTarget ReduceHost(const std::string& host, int port);
// An address literal, or a host name of letters, digits, "-" and "."
// that does not start with "-".
bool IsAcceptableHost(const std::string& host);

}  // namespace NetworkDiagnostics
