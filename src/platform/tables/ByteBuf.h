#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Tables {

// A little-endian reader over bytes it does not own. Every read is checked
// against the end (FormatException); texts come out as owning strings, so
// nothing read keeps a view into the bytes.
class ByteBuf {
public:
    explicit ByteBuf(std::span<const std::uint8_t> bytes) noexcept : mBytes(bytes) {}

    bool ReadBool();
    std::uint8_t ReadByte();
    std::int16_t ReadShort();
    std::int32_t ReadInt();
    std::int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    // A 32-bit count checked against the bytes left, each element taking at
    // least `minElementSize` bytes.
    std::uint32_t ReadSize(std::size_t minElementSize = 1);
    // A 32-bit byte length, then UTF-8.
    std::string ReadString();

    std::size_t Remaining() const noexcept { return mBytes.size() - mPosition; }
    // Forgets the bytes; later reads fail.
    void Dispose() noexcept {
        mBytes = {};
        mPosition = 0;
    }

private:
    const std::uint8_t* Take(std::size_t count);
    template <class T>
    T ReadRaw();

    std::span<const std::uint8_t> mBytes;
    std::size_t mPosition = 0;
};

}  // namespace Tables
