/*
 * Maps a probe status to the text that result records carry as their message.
 */
#include "net/diagnostics/PingStatus.h"

namespace NetworkDiagnostics {

std::string PingStatusName(PingStatus status) {
    // There is no default case, so compilers that check enum switches can warn when a new status
    // lacks a name.
    switch (status) {
        case PingStatus::Unknown: return "Unknown";
        case PingStatus::Success: return "Success";
        case PingStatus::DestinationNetworkUnreachable: return "DestinationNetworkUnreachable";
        case PingStatus::TimedOut: return "TimedOut";
        case PingStatus::TtlExpired: return "TtlExpired";
        case PingStatus::DestinationUnreachable: return "DestinationUnreachable";
        case PingStatus::TimeExceeded: return "TimeExceeded";
    }
    return std::to_string(static_cast<std::int32_t>(status));
}

}  // namespace NetworkDiagnostics
