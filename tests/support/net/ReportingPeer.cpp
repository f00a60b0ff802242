/*
 * Starts the peer's process and waits for its first line, which std::stoi turns into the port or
 * rejects by throwing.
 */
#include "support/net/ReportingPeer.h"

#include <stdexcept>
#include <utility>

namespace Testing {

ReportingPeer::ReportingPeer(std::vector<std::string> argv, const std::string& what) : mProcess(std::move(argv)) {
    const auto line = mProcess.ReadLine(std::chrono::seconds(10));
    if (!line) throw std::runtime_error("the " + what + " did not start");
    mPort = std::stoi(*line);
}

}  // namespace Testing
