// Answers of the IP-location service, read into the external address.
#include "net/diagnostics/ClientIpAddress.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto answer = NetworkDiagnostics::ClientIpAddress::FromJson(text)) (void)answer->ExternalIp();
    return 0;
}
