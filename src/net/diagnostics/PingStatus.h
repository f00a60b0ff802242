#pragma once

#include <cstdint>
#include <string>

namespace NetworkDiagnostics {

enum class PingStatus : std::int32_t {
    Unknown = -1,
    Success = 0,
    DestinationNetworkUnreachable = 11002,
    TimedOut = 11010,
    TtlExpired = 11013,
    DestinationUnreachable = 11040,
    TimeExceeded = 11041,
};

// The status's name ("TimedOut"); the number in decimal for a value without
// one. The result records carry it as their message.
std::string PingStatusName(PingStatus status);

// Answered probes: the target or a router on the way replied.
constexpr bool IsAnswered(PingStatus status) noexcept {
    return status == PingStatus::Success || status == PingStatus::TtlExpired || status == PingStatus::TimeExceeded;
}

}  // namespace NetworkDiagnostics
