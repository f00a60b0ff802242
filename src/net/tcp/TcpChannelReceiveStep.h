#pragma once

#include "framework/io/BinaryReader.h"
#include "framework/io/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace Framework::Net {

// The direct channel's receive side: a 2-byte big-endian length, then that
// many body bytes; every frame is one package, 0xFFFF simply a 65,535-byte
// body. A pure step: the caller receives into Room(), declares the bytes
// with Commit and gets a reader over each body that completes.
class TcpChannelReceiveStep {
public:
    static constexpr std::size_t DefaultReceiveBufferLength = 65536;

    TcpChannelReceiveStep();

    // Where the next receive writes: the rest of the prefix or of the body.
    // Never empty: an empty body is handed out as soon as its prefix is in.
    std::span<std::uint8_t> Room() noexcept;
    // `count` bytes (at most Room().size()) were written at the start of
    // Room(). Calls `onBody` with a reader at the body's first byte whose
    // stream ends with the body. What `onBody` throws reaches the caller,
    // and the step then waits for the next prefix.
    void Commit(std::size_t count, const std::function<void(IO::BinaryReader& reader)>& onBody);
    // Copies `bytes` through Room/Commit in as many steps as needed.
    void Feed(std::span<const std::uint8_t> bytes, const std::function<void(IO::BinaryReader& reader)>& onBody);

    bool IsReceivePackageLength() const noexcept { return mIsReceivePackageLength; }
    // Back to waiting for a prefix.
    void Reset() { Prepare(true, 2); }

private:
    void Prepare(bool isLength, std::size_t length);
    void DeliverBody(const std::function<void(IO::BinaryReader& reader)>& onBody);

    IO::MemoryStream mReceiveStream{DefaultReceiveBufferLength};
    IO::BinaryReader mReceiveStreamReader{mReceiveStream};
    bool mIsReceivePackageLength = true;
};

}  // namespace Framework::Net
