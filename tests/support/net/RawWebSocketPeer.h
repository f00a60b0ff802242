#pragma once

#include "support/net/ReportingPeer.h"

#include <string>

namespace Testing {

// The misbehaving WebSocket peer of RawWebSocketPeer.py on 127.0.0.1: the
// path of each connection is its script (send bytes, hold the socket,
// never answer a close). Its report lines read "close PATH CODE" and
// "eof PATH".
class RawWebSocketPeer : public ReportingPeer {
public:
    RawWebSocketPeer();

    // "ws://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path) const;
};

}  // namespace Testing
