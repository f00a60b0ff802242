/*
 * Decodes values by advancing one position through Take, where the bounds check sits. Byte and
 * string views point into the caller's data and last only as long as it does.
 */
#include "framework/io/SpanReader.h"

#include "framework/base/Exceptions.h"
#include "framework/io/EndOfStreamException.h"

#include <bit>
#include <cstring>

namespace Framework::IO {

const std::uint8_t* SpanReader::Take(std::size_t count) {
    // A failed read leaves the position unmoved.
    if (count > Remaining()) throw EndOfStreamException();
    const std::uint8_t* at = mData.data() + mPosition;
    mPosition += count;
    return at;
}

std::int32_t SpanReader::ReadInt32() {
    const std::uint8_t* p = Take(4);
    // Bytes 2C 01 00 00 give 0x12C, or 300.
    const std::uint32_t value = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                std::uint32_t{p[3]} << 24;
    return static_cast<std::int32_t>(value);
}

float SpanReader::ReadSingle() { return std::bit_cast<float>(ReadInt32()); }

std::span<const std::uint8_t> SpanReader::ReadBytes(std::int32_t count) {
    // Checked before the cast, which would turn -1 into a huge size.
    if (count < 0) throw ArgumentOutOfRangeException("count");
    const std::uint8_t* at = Take(static_cast<std::size_t>(count));
    return {at, static_cast<std::size_t>(count)};
}

std::string SpanReader::ReadString() { return std::string(ReadStringView()); }

std::string_view SpanReader::ReadStringView() {
    // If the length proves bad, the four count bytes stay consumed.
    const auto bytes = ReadBytes(ReadInt32());
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace Framework::IO
