/*
 * Reads and writes big-endian integers on binary streams, converts 64-bit values to and from
 * little-endian bytes, and inflates raw DEFLATE data with zlib. Decompression yields either the
 * whole output or nothing: a damaged or cut stream, output above the size cap and lack of memory
 * all give an empty optional. The cap is one atomic value shared by the process and read once at
 * the start of each run.
 */
#include "framework/utility/Buffer.h"

#include "framework/base/Exceptions.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <new>

namespace Framework::Utility {

namespace {

std::atomic<std::size_t>& Cap() {
    // 64 << 20 is 67,108,864 bytes, or 64 MiB.
    static std::atomic<std::size_t> cap{std::size_t{64} << 20};
    return cap;
}

// Owns one raw inflate state.
class Inflater {
public:
    Inflater() {
        // Negative window bits: raw DEFLATE, no header or trailer.
        mReady = inflateInit2(&mStream, -MAX_WBITS) == Z_OK;
    }
    ~Inflater() {
        // inflateEnd may only follow a successful init. Copying is deleted because two owners
        // would end the same state twice.
        if (mReady) inflateEnd(&mStream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    std::optional<std::vector<std::uint8_t>> Run(std::span<const std::uint8_t> input, std::size_t cap) {
        if (!mReady) return std::nullopt;
        std::vector<std::uint8_t> output;
        std::array<std::uint8_t, 16 * 1024> chunk;
        std::size_t consumed = 0;
        while (true) {
            // zlib counts in 32-bit units: feed large inputs piecewise.
            const std::size_t feed = std::min<std::size_t>(input.size() - consumed, UINT_MAX);
            // The next piece is handed over only when zlib has used up the last one; setting
            // next_in earlier would skip unread bytes.
            if (mStream.avail_in == 0 && feed > 0) {
                mStream.next_in = const_cast<Bytef*>(input.data() + consumed);
                mStream.avail_in = static_cast<uInt>(feed);
                consumed += feed;
            }
            mStream.next_out = chunk.data();
            mStream.avail_out = static_cast<uInt>(chunk.size());
            const int status = inflate(&mStream, Z_NO_FLUSH);
            const std::size_t produced = chunk.size() - mStream.avail_out;
            // Tested before appending, so the output never exceeds the cap and the subtraction
            // cannot wrap. Output of exactly the cap is accepted.
            if (produced > cap - output.size()) return std::nullopt;
            output.insert(output.end(), chunk.data(), chunk.data() + produced);
            // Bytes after the end of the stream are ignored.
            if (status == Z_STREAM_END) return output;
            if (status == Z_OK) continue;
            // Out of input: refill when there is more, else the stream was
            // cut short. Every other status is a failure.
            const bool starved = status == Z_BUF_ERROR && mStream.avail_in == 0;
            if (!starved || consumed == input.size()) return std::nullopt;
        }
    }

private:
    // Zeroed because inflateInit2 reads the allocator and input fields; null allocators select
    // zlib's defaults.
    z_stream mStream{};
    bool mReady = false;
};

}  // namespace

std::uint8_t Buffer::ReadByte(IO::BinaryReader& reader) { return reader.ReadByte(); }

std::uint16_t Buffer::ReadUInt16(IO::BinaryReader& reader) {
    // Two statements fix the order of the reads, which a single expression would leave open. Bytes
    // 12 34 (hex) give 0x1234.
    const std::uint16_t high = reader.ReadByte();
    const std::uint16_t low = reader.ReadByte();
    return static_cast<std::uint16_t>(high << 8 | low);
}

std::uint32_t Buffer::ReadUInt32(IO::BinaryReader& reader) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | reader.ReadByte();
    return value;
}

void Buffer::WriteUInt16(IO::BinaryWriter& writer, std::uint16_t data) {
    writer.Write(static_cast<std::uint8_t>(data >> 8));
    writer.Write(static_cast<std::uint8_t>(data));
}

void Buffer::WriteUInt32(IO::BinaryWriter& writer, std::uint32_t data) {
    // The shifts 24, 16, 8 and 0 send the highest byte first, as ReadUInt32 expects.
    for (int shift = 24; shift >= 0; shift -= 8) writer.Write(static_cast<std::uint8_t>(data >> shift));
}

std::vector<std::uint8_t> Buffer::CovertU64ToLEBytesArray(std::uint64_t value) {
    std::vector<std::uint8_t> bytes(8);
    // Lowest byte first: 0x0102 becomes 02 01 and six zero bytes.
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
    return bytes;
}

std::uint64_t Buffer::CovertBytesArrayToU64(std::span<const std::uint8_t> bytes) {
    // Fewer than eight bytes raise; bytes beyond the eighth are ignored.
    if (bytes.size() < 8) throw ArgumentOutOfRangeException("bytes");
    std::uint64_t value = 0;
    // Runs from the last byte down, so bytes[0] ends up lowest, undoing CovertU64ToLEBytesArray.
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[static_cast<std::size_t>(i)];
    return value;
}

std::optional<std::vector<std::uint8_t>> Buffer::DecompressData(std::span<const std::uint8_t> compressedData) {
    try {
        return Inflater().Run(compressedData, MaxDecompressedSize());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::size_t Buffer::MaxDecompressedSize() noexcept { return Cap().load(std::memory_order_relaxed); }

void Buffer::SetMaxDecompressedSize(std::size_t bytes) noexcept { Cap().store(bytes, std::memory_order_relaxed); }

}  // namespace Framework::Utility
