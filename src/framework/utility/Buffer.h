#pragma once

#include "framework/io/BinaryReader.h"
#include "framework/io/BinaryWriter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Framework::Utility {

// Big-endian integers on binary streams, 64-bit little-endian conversions and
// raw DEFLATE decompression, for the script modules.
class Buffer {
public:
    static std::uint8_t ReadByte(IO::BinaryReader& reader);
    static std::uint16_t ReadUInt16(IO::BinaryReader& reader);
    static std::uint32_t ReadUInt32(IO::BinaryReader& reader);
    static void WriteUInt16(IO::BinaryWriter& writer, std::uint16_t data);
    static void WriteUInt32(IO::BinaryWriter& writer, std::uint32_t data);

    static std::vector<std::uint8_t> CovertU64ToLEBytesArray(std::uint64_t value);
    // The first 8 bytes, least significant first; fewer than 8 raise
    // ArgumentOutOfRangeException.
    static std::uint64_t CovertBytesArrayToU64(std::span<const std::uint8_t> bytes);

    // Inflates a whole raw DEFLATE stream (no zlib or gzip header). None for
    // input that is not such a stream, is cut short, or would inflate past
    // MaxDecompressedSize. Never raises.
    static std::optional<std::vector<std::uint8_t>> DecompressData(std::span<const std::uint8_t> compressedData);

    // The cap on DecompressData's output, 64 MiB unless set: the input comes
    // from outside, and a few bytes can claim gigabytes.
    static std::size_t MaxDecompressedSize() noexcept;
    static void SetMaxDecompressedSize(std::size_t bytes) noexcept;
};

}  // namespace Framework::Utility
