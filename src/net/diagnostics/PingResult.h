#pragma once

#include "net/diagnostics/PingStatus.h"

#include <boost/asio/ip/address.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace NetworkDiagnostics {

// The summary of one ping or TCP ping run. Fields are serialised under
// their own names, in this order.
class PingResult {
public:
    PingResult() = default;
    // `maxRtt`, `minRtt`, `avgRtt` and `stdDev` are kept to two decimals;
    // the timestamp is now, in UTC seconds.
    PingResult(std::string method, std::int32_t code, std::uint8_t hop, std::string message, std::string routeIp,
               std::string domain, std::int32_t packetSize, const boost::asio::ip::address& targetIp, double maxRtt,
               double minRtt, double avgRtt, std::int32_t lossCount, std::int32_t totalCount, double totalTimeMs,
               double stdDev);

    std::string method;
    std::int32_t code = 0;
    std::uint8_t hop = 0;
    std::string message;
    std::string route_ip;
    std::string host;
    std::int32_t packet_size = 0;
    std::string host_ip;
    double max = 0;
    double min = 0;
    double avg = 0;
    std::int32_t loss = 0;
    std::int32_t count = 0;
    double total_time_ms = 0;
    double stddev = 0;
    std::int64_t timestamp = 0;
    std::string external_ip;

    std::string ToJsonDescription() const;
    std::string ToString() const { return ToJsonDescription(); }
};

class PingResultBuilder {
public:
    static constexpr std::int32_t PING_COUNT = 4;
    static constexpr std::int32_t PACKET_SIZE = 32;

    // `durations` and `ttls` are the run's four slots; the TTLs are not
    // used.
    static PingResult BuildResult(PingStatus code, std::uint8_t hop, std::string routeIp,
                                  const boost::asio::ip::address& targetIp, std::string domain,
                                  std::span<const double> durations, std::int64_t successfulCount, std::int64_t loss,
                                  double totalTime, std::span<const std::uint8_t> ttls, std::string method);
};

// UTC Unix seconds of the framework clock.
std::int64_t UtcUnixSeconds();

}  // namespace NetworkDiagnostics
