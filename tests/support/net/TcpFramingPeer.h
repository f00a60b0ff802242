#pragma once

#include "support/net/ReportingPeer.h"

#include <string>
#include <vector>

namespace Testing {

// The loopback framing peer of TcpFramingPeer.py, in one of its modes
// ("echo", "slow", "nochunk", "send", "sendraw", "close", "reset"). Its
// report lines read "message <length> frames <l1>,...".
class TcpFramingPeer : public ReportingPeer {
public:
    explicit TcpFramingPeer(const std::string& mode, const std::vector<std::string>& args = {});
};

}  // namespace Testing
