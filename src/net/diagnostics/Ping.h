#pragma once

#include "net/diagnostics/PingReply.h"
#include "net/diagnostics/UnixCommandLinePing.h"

#include "framework/base/Completion.h"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

namespace NetworkDiagnostics {

// The probes: one run of the system's ping utility, or one timed TCP
// connect. Every failure becomes a reply; nothing is thrown. One Ping
// serves one run, one probe at a time.
class Ping {
public:
    // Waits the given time, so that TCP probes are spaced out.
    using Delay = std::function<Framework::Completion<>(std::chrono::milliseconds)>;

    // The system's utility, the shared probe I/O thread, a real delay.
    Ping();
    Ping(PingUtility utility, boost::asio::io_context& io, Delay delay = {});

    // One ICMP probe; blocks until the utility has ended. `timeout` in ms.
    PingReply SendWithPingUtility(const boost::asio::ip::address& ipAddress, int timeout,
                                  const std::optional<ProbeOptions>& options);
    PingReply SendPingCore(const boost::asio::ip::address& address, int timeout,
                           const std::optional<ProbeOptions>& options);

    // One TCP connect probe, done on the I/O thread; completes there.
    Framework::Completion<PingReply> TcpPing(const boost::asio::ip::address& ipAddress, int port, int timeout);

    static PingReply CreatePingReply(PingStatus status, const std::optional<boost::asio::ip::address>& address,
                                     double rtt, std::int64_t ttl, const std::optional<ProbeOptions>& options);
    static PingReply ToPingReply(const std::optional<PlatformPingReply>& pingReply);

    // What one utility run means. `exitStatus` -1: it could not be run or
    // did not exit by itself, `output` then tells why.
    static PingReply ParsePingUtilityOutput(const boost::asio::ip::address& target, int exitStatus,
                                            std::string_view output, const std::optional<ProbeOptions>& options,
                                            double measuredMs);
    static std::optional<PingReply> TryParseTtlExceeded(std::string_view output, double measuredMs);

    // The 16 bytes "a" to "p" every ICMP probe sends.
    static constexpr std::string_view DefaultSendBuffer = "abcdefghijklmnop";

private:
    PingUtility mUtility;
    boost::asio::io_context& mIo;
    Delay mDelay;
};

// The I/O thread the TCP probes run on, started at first use.
boost::asio::io_context& ProbeIoContext();

}  // namespace NetworkDiagnostics
