#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace NetworkDiagnostics {

class ClientIpAddressData {
public:
    std::string Ip;
    std::string Country;
    std::string Province;
    std::string City;
    std::string District;
    std::string AdCode;
};

// The IP-location service's answer.
class ClientIpAddress {
public:
    std::int64_t Code = 0;
    std::string Detail;
    std::optional<ClientIpAddressData> Data;

    // None for text that is not such an answer; absent or null members stay
    // empty. Never throws.
    static std::optional<ClientIpAddress> FromJson(std::string_view json);
    // The device's external address: "code" 0 with an "ip" in "data".
    std::optional<std::string> ExternalIp() const;
};

}  // namespace NetworkDiagnostics
