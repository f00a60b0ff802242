// The ping utility's printed output, read as a probe's reply.
#include "net/diagnostics/Ping.h"
#include "net/diagnostics/UnixCommandLinePing.h"
#include "platform/engine/services/Console.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comma expression lets a static initializer mute the console once, on the first input.
    static const bool quiet = (Engine::Console::SetEcho(false), true);
    (void)quiet;
    if (size == 0) return 0;
    // The first byte gives a status from -1 to 3: 4 becomes 3, 5 wraps to -1. The rest is the
    // output, which may be empty.
    const int exitStatus = static_cast<int>(data[0] % 5) - 1;
    const std::string_view output(reinterpret_cast<const char*>(data) + 1, size - 1);
    using NetworkDiagnostics::UnixCommandLinePing;
    (void)UnixCommandLinePing::ParseRoundTripTime(output);
    (void)UnixCommandLinePing::ParsePingTtl(output);
    const auto target = boost::asio::ip::make_address("10.0.0.1");
    (void)NetworkDiagnostics::Ping::ParsePingUtilityOutput(target, exitStatus, output, std::nullopt, 12);
    return 0;
}
