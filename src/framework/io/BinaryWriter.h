#pragma once

#include "framework/io/MemoryStream.h"

#include <bit>
#include <cstdint>
#include <ostream>
#include <span>

namespace Framework::IO {

// Writes little-endian primitives and bytes to a stream it does not own.
// Over a MemoryStream it writes into the stream's array at its position;
// over a std::ostream through the stream, which raises
// std::ios_base::failure when it refuses bytes.
class BinaryWriter {
public:
    explicit BinaryWriter(std::ostream& stream) : mStream(&stream) {}
    explicit BinaryWriter(MemoryStream& stream) : mMemory(&stream) {}

    void Write(std::uint8_t value) { WriteLittle(value); }
    void Write(bool value) { WriteLittle(static_cast<std::uint8_t>(value ? 1 : 0)); }
    void Write(std::int8_t value) { WriteLittle(static_cast<std::uint8_t>(value)); }
    void Write(std::int16_t value) { WriteLittle(static_cast<std::uint16_t>(value)); }
    void Write(std::uint16_t value) { WriteLittle(value); }
    void Write(std::int32_t value) { WriteLittle(static_cast<std::uint32_t>(value)); }
    void Write(std::uint32_t value) { WriteLittle(value); }
    void Write(std::int64_t value) { WriteLittle(static_cast<std::uint64_t>(value)); }
    void Write(std::uint64_t value) { WriteLittle(value); }
    void Write(float value) { WriteLittle(std::bit_cast<std::uint32_t>(value)); }
    void Write(double value) { WriteLittle(std::bit_cast<std::uint64_t>(value)); }
    void Write(std::span<const std::uint8_t> bytes);

    // The MemoryStream written to, or none over a std::ostream.
    MemoryStream* Memory() const noexcept { return mMemory; }
    // The std::ostream written to, or none over a MemoryStream.
    std::ostream* Ostream() const noexcept { return mStream; }

private:
    template <class U>
    void WriteLittle(U value) {
        std::uint8_t bytes[sizeof(U)];
        for (std::size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        if (mMemory) {
            mMemory->WriteBytes(bytes, sizeof(U));
            return;
        }
        WriteToStream(bytes, sizeof(U));
    }
    void WriteToStream(const std::uint8_t* bytes, std::size_t count);

    std::ostream* mStream = nullptr;
    MemoryStream* mMemory = nullptr;
};

}  // namespace Framework::IO
