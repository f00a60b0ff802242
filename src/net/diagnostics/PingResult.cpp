/*
 * Turns the raw figures of one ping or TCP ping run into a summary record and its JSON text. The
 * builder derives the statistics from the durations, and the constructor rounds them and stamps
 * the time. Serialising then reads the fields as they stand, so a change made after construction,
 * such as filling in external_ip, shows up in the text.
 */
#include "net/diagnostics/PingResult.h"

#include "net/diagnostics/JsonWriter.h"
#include "net/diagnostics/MathHelpers.h"

#include "framework/base/Clock.h"

#include <cmath>

namespace NetworkDiagnostics {

std::int64_t UtcUnixSeconds() {
    const std::int64_t ms = Framework::Clock::Current().UnixMilliseconds();
    // Rounds towards the past on both sides of 1970, where plain division would round negative
    // times towards zero. 1999 ms gives 1, -1 ms gives -1 and -1001 ms gives -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// The total time is stored unrounded, unlike the four statistics. external_ip has no parameter and
// starts out empty.
PingResult::PingResult(std::string method_, std::int32_t code_, std::uint8_t hop_, std::string message_,
                       std::string routeIp, std::string domain, std::int32_t packetSize,
                       const boost::asio::ip::address& targetIp, double maxRtt, double minRtt, double avgRtt,
                       std::int32_t lossCount, std::int32_t totalCount, double totalTimeMs, double stdDev)
    : method(std::move(method_)),
      code(code_),
      hop(hop_),
      message(std::move(message_)),
      route_ip(std::move(routeIp)),
      host(std::move(domain)),
      packet_size(packetSize),
      host_ip(targetIp.to_string()),
      max(MathHelpers::RoundTwoDecimals(maxRtt)),
      min(MathHelpers::RoundTwoDecimals(minRtt)),
      avg(MathHelpers::RoundTwoDecimals(avgRtt)),
      loss(lossCount),
      count(totalCount),
      total_time_ms(totalTimeMs),
      stddev(MathHelpers::RoundTwoDecimals(stdDev)),
      timestamp(UtcUnixSeconds()) {}

std::string PingResult::ToJsonDescription() const {
    JsonWriter json;
    json.BeginObject()
        .Key("method").String(method)
        .Key("code").Int(code)
        .Key("hop").Int(hop)
        .Key("message").String(message)
        .Key("route_ip").String(route_ip)
        .Key("host").String(host)
        .Key("packet_size").Int(packet_size)
        .Key("host_ip").String(host_ip)
        .Key("max").Double(max)
        .Key("min").Double(min)
        .Key("avg").Double(avg)
        .Key("loss").Int(loss)
        .Key("count").Int(count)
        .Key("total_time_ms").Double(total_time_ms)
        .Key("stddev").Double(stddev)
        .Key("timestamp").Int(timestamp)
        .Key("external_ip").String(external_ip)
        .EndObject();
    return json.Text();
}

PingResult PingResultBuilder::BuildResult(PingStatus code, std::uint8_t hop, std::string routeIp,
                                          const boost::asio::ip::address& targetIp, std::string domain,
                                          std::span<const double> durations, std::int64_t successfulCount,
                                          std::int64_t loss, double totalTime, std::span<const std::uint8_t> /*ttls*/,
                                          std::string method) {
    double max = 0;
    double min = 0;
    double avg = 0;
    double stddev = 0;
    // Without an answered probe (a run cancelled before its first) every
    // statistic is 0, not the largest double the readers would see as
    // "Infinity".
    if (IsAnswered(code) && successfulCount >= 1) {
        // The count is at least 1 here, so the divisions by it are defined.
        const auto n = static_cast<double>(successfulCount);
        max = MathHelpers::Max(durations);
        min = MathHelpers::Min(durations);
        avg = MathHelpers::Sum(durations) / n;
        double squares = 0;
        for (double d : durations) squares += d * d;
        // Mean of the squares minus the square of the mean. Four answers of 10, 12, 14 and 16 ms
        // give 696 / 4 - 13 * 13 = 5, so a deviation of about 2.24.
        const double variance = squares / n - avg * avg;
        // With nearly equal durations, floating-point rounding can push the variance just below
        // zero, and its square root would be NaN.
        stddev = variance >= 0 ? std::sqrt(variance) : 0;
    }
    return PingResult(std::move(method), static_cast<std::int32_t>(code), hop, PingStatusName(code), std::move(routeIp),
                      std::move(domain), PACKET_SIZE, targetIp, max, min, avg, static_cast<std::int32_t>(loss),
                      PING_COUNT, totalTime, stddev);
}

}  // namespace NetworkDiagnostics
