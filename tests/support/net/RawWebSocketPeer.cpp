/*
 * Starts a Python script through the base class and builds WebSocket URLs from the port the base
 * provides.
 */
#include "support/net/RawWebSocketPeer.h"

namespace Testing {

RawWebSocketPeer::RawWebSocketPeer()
    : ReportingPeer({"/usr/bin/python3", CORVEL_TEST_SUPPORT_DIR "/net/RawWebSocketPeer.py"}, "raw WebSocket peer") {}

std::string RawWebSocketPeer::Url(const std::string& path) const {
    return "ws://127.0.0.1:" + std::to_string(Port()) + path;
}

}  // namespace Testing
