#pragma once

#include "net/channel/ConnectOptionBase.h"

#include <cstdint>
#include <string>

namespace Framework::Net {

// A TCP endpoint: an address literal or a host name, and a port. The
// protocol type is the platform's code (6, TCP, by default); only the
// direct TCP channel reads it.
class TcpConnectOption final : public ConnectOptionBase {
public:
    static constexpr std::int32_t kProtocolTypeTcp = 6;

    TcpConnectOption(std::string ip, std::int32_t port, std::int32_t protocolType = kProtocolTypeTcp)
        : mIP(std::move(ip)), mPort(port), mProtocolType(protocolType) {}

    const std::string& IP() const noexcept { return mIP; }
    std::int32_t Port() const noexcept { return mPort; }
    std::int32_t ProtocolType() const noexcept { return mProtocolType; }

private:
    std::string mIP;
    std::int32_t mPort;
    std::int32_t mProtocolType;
};

}  // namespace Framework::Net
