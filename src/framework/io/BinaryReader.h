#pragma once

#include "framework/io/MemoryStream.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <span>
#include <vector>

namespace Framework::IO {

// Reads little-endian primitives and bytes from a stream it does not own.
// Over a MemoryStream it reads the bytes in place; over a std::istream
// through the stream. A read past the end raises EndOfStreamException and,
// over a MemoryStream, leaves the position unchanged; a std::istream that
// fails otherwise raises std::ios_base::failure.
class BinaryReader {
public:
    explicit BinaryReader(std::istream& stream) : mStream(&stream) {}
    explicit BinaryReader(MemoryStream& stream) : mMemory(&stream) {}

    std::uint8_t ReadByte();
    bool ReadBoolean() { return ReadByte() != 0; }
    std::int8_t ReadSByte() { return static_cast<std::int8_t>(ReadByte()); }
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadLittle<std::uint16_t>()); }
    std::uint16_t ReadUInt16() { return ReadLittle<std::uint16_t>(); }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadLittle<std::uint32_t>()); }
    std::uint32_t ReadUInt32() { return ReadLittle<std::uint32_t>(); }
    std::int64_t ReadInt64() { return static_cast<std::int64_t>(ReadLittle<std::uint64_t>()); }
    std::uint64_t ReadUInt64() { return ReadLittle<std::uint64_t>(); }
    float ReadSingle() { return std::bit_cast<float>(ReadLittle<std::uint32_t>()); }
    double ReadDouble() { return std::bit_cast<double>(ReadLittle<std::uint64_t>()); }

    // Up to `count` bytes: fewer only at the end of the stream.
    std::vector<std::uint8_t> ReadBytes(std::size_t count);
    // Fills as much of `buffer` as the stream has; returns how much.
    std::size_t Read(std::span<std::uint8_t> buffer);

    // The MemoryStream read from, or none over a std::istream.
    MemoryStream* Memory() const noexcept { return mMemory; }
    // The std::istream read from, or none over a MemoryStream.
    std::istream* Istream() const noexcept { return mStream; }

private:
    template <class U>
    U ReadLittle() {
        std::uint8_t bytes[sizeof(U)];
        const std::uint8_t* source = mMemory ? mMemory->TakeBytes(sizeof(U)) : nullptr;
        if (source == nullptr) {
            ReadExactly(bytes, sizeof(U));
            source = bytes;
        }
        U value = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(static_cast<U>(source[i]) << (8 * i));
        return value;
    }
    // The slow path: the istream, or a memory read that runs short.
    void ReadExactly(std::uint8_t* target, std::size_t count);

    std::istream* mStream = nullptr;
    MemoryStream* mMemory = nullptr;
};

}  // namespace Framework::IO
