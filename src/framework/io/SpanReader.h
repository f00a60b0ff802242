#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Framework::IO {

// A little-endian cursor over bytes it does not own. Every read checks the
// bytes left first, so a length taken from the data never allocates more
// than the data holds: a read past the end raises EndOfStreamException, a
// negative length ArgumentOutOfRangeException.
class SpanReader {
public:
    explicit SpanReader(std::span<const std::uint8_t> data) noexcept : mData(data) {}

    std::int32_t ReadInt32();
    float ReadSingle();
    std::span<const std::uint8_t> ReadBytes(std::int32_t count);
    // A 32-bit byte count, then that many bytes of UTF-8.
    std::string ReadString();
    // The same, as a view into the data: nothing is copied.
    std::string_view ReadStringView();

    std::size_t Position() const noexcept { return mPosition; }
    std::size_t Remaining() const noexcept { return mData.size() - mPosition; }

private:
    const std::uint8_t* Take(std::size_t count);

    std::span<const std::uint8_t> mData;
    std::size_t mPosition = 0;
};

}  // namespace Framework::IO
