#include "support/net/RawWebSocketPeer.h"

#include <stdexcept>

namespace Testing {

RawWebSocketPeer::RawWebSocketPeer()
    : mProcess({"/usr/bin/python3", CORVEL_TEST_SUPPORT_DIR "/net/RawWebSocketPeer.py"}) {
    const auto line = mProcess.ReadLine(std::chrono::seconds(10));
    if (!line) throw std::runtime_error("the raw WebSocket peer did not start");
    mPort = std::stoi(*line);
}

std::string RawWebSocketPeer::Url(const std::string& path) const {
    return "ws://127.0.0.1:" + std::to_string(mPort) + path;
}

}  // namespace Testing
