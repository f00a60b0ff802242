// Random bytes as the direct channel's byte stream, split at random points,
// through its receive step and the test codec: no crash, every body within
// one frame's limit, and a codec failure leaves the step waiting for the
// next prefix.
#include "net/tcp/TcpChannelReceiveStep.h"

#include "framework/reference/ReferencePool.h"
#include "support/net/TestCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Framework::Testing::TestCodec codec;
    Framework::Net::TcpChannelReceiveStep step;
    // The first byte seeds the piece sizes of the receives.
    std::uint32_t seed = data[0] * 2654435761u + 1;
    std::size_t at = 1;
    while (at < size) {
        seed = seed * 1103515245u + 12345u;
        const auto room = step.Room();
        if (room.empty()) std::abort();
        const std::size_t n = std::min({room.size(), std::size_t{1} + (seed >> 16) % 300, size - at});
        std::copy_n(data + at, n, room.begin());
        at += n;
        try {
            step.Commit(n, [&](Framework::IO::BinaryReader& reader) {
                if (reader.Memory()->Length() > 65535) std::abort();
                Framework::Net::IPackage* package = codec.Decode(reader);
                Framework::ReferencePool::Release(package);
            });
        } catch (const std::exception&) {
            if (!step.IsReceivePackageLength()) std::abort();
        }
    }
    return 0;
}
