#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Testing {

// A loopback peer run as a script of its own: it prints its port first,
// then a report line per event. Stopped by the guard.
class ReportingPeer {
public:
    int Port() const noexcept { return mPort; }
    // Its next report line, or none within `timeout`.
    std::optional<std::string> NextReport(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return mProcess.ReadLine(timeout);
    }

protected:
    // Raises std::runtime_error ("the <what> did not start") when the port
    // line does not come within a few seconds.
    ReportingPeer(std::vector<std::string> argv, const std::string& what);

private:
    ChildProcess mProcess;
    int mPort = 0;
};

}  // namespace Testing
