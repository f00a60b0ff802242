#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <optional>
#include <string>

namespace Testing {

// The misbehaving WebSocket peer of RawWebSocketPeer.py on 127.0.0.1: the
// path of each connection is its script (send bytes, hold the socket,
// never answer a close). Stopped by the guard.
class RawWebSocketPeer {
public:
    // Raises std::runtime_error when it does not come up within a few
    // seconds.
    RawWebSocketPeer();

    int Port() const noexcept { return mPort; }
    // "ws://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path) const;
    // Its next report line ("close PATH CODE", "eof PATH"), or none within
    // `timeout`.
    std::optional<std::string> NextReport(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return mProcess.ReadLine(timeout);
    }

private:
    ChildProcess mProcess;
    int mPort = 0;
};

}  // namespace Testing
