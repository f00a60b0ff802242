// Random bytes as a TCP byte stream, received in random piece sizes, read
// by the frame reader: no crash, no message past the cap, and the
// assembly buffer never holds more than the cap.
#include "net/tcp/TcpFrameReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    constexpr std::int32_t kCap = 200000;
    Framework::Net::TcpFrameReader reader(kCap);
    // The first byte picks the piece sizes of the receives.
    const std::size_t step = 1 + data[0] % 97;
    std::size_t at = 1;
    while (at < size) {
        const auto space = reader.ReceiveSpace();
        const std::size_t n = std::min({space.size(), step, size - at});
        for (std::size_t i = 0; i < n; ++i) space[i] = data[at + i];
        at += n;
        const auto status = reader.Commit(static_cast<std::int32_t>(n), [](Framework::Net::StreamBuffer& body) {
            if (body.Count() > kCap) std::abort();
        });
        if (reader.Assembly() && reader.Assembly()->Count() > kCap) std::abort();
        if (status != Framework::Net::TcpFrameReader::Status::Ok) break;
    }
    return 0;
}
