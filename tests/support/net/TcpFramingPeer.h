#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Testing {

// The loopback framing peer of TcpFramingPeer.py, in one of its modes
// ("echo", "slow", "nochunk", "send", "sendraw", "close", "reset");
// stopped by the guard.
class TcpFramingPeer {
public:
    // Raises std::runtime_error when it does not come up within a few
    // seconds.
    explicit TcpFramingPeer(const std::string& mode, const std::vector<std::string>& args = {});

    int Port() const noexcept { return mPort; }
    // Its next report line ("message <length> frames <l1>,..."), or none
    // within `timeout`.
    std::optional<std::string> NextReport(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return mProcess.ReadLine(timeout);
    }

private:
    ChildProcess mProcess;
    int mPort = 0;
};

}  // namespace Testing
