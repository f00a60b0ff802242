/*
 * Reads typed values one after another from table bytes. Every read ends in Take, which checks the
 * length left and advances the position, so callers must read fields in the order they were
 * written. Data that ends early raises a FormatException.
 */
#include "platform/tables/ByteBuf.h"

#include "framework/base/Exceptions.h"

#include <bit>
#include <cstring>
#include <string>

namespace Tables {

const std::uint8_t* ByteBuf::Take(std::size_t count) {
    // Comparing with what is left avoids a sum of position and count that could overflow. The
    // position has not moved when this throws.
    if (count > Remaining()) {
        throw Framework::FormatException("Table data ends early: " + std::to_string(count) + " bytes wanted at " +
                                         std::to_string(mPosition) + ", " + std::to_string(Remaining()) + " left.");
    }
    const std::uint8_t* at = mBytes.data() + mPosition;
    mPosition += count;
    return at;
}

template <class T>
T ByteBuf::ReadRaw() {
    static_assert(std::endian::native == std::endian::little, "table data is little-endian");
    T value;
    // Copied byte by byte because a value can start at any offset, aligned for its type or not.
    std::memcpy(&value, Take(sizeof(T)), sizeof(T));
    return value;
}

bool ByteBuf::ReadBool() { return ReadRaw<std::uint8_t>() != 0; }
std::uint8_t ByteBuf::ReadByte() { return ReadRaw<std::uint8_t>(); }
std::int16_t ByteBuf::ReadShort() { return ReadRaw<std::int16_t>(); }
std::int32_t ByteBuf::ReadInt() { return ReadRaw<std::int32_t>(); }
std::int64_t ByteBuf::ReadLong() { return ReadRaw<std::int64_t>(); }
float ByteBuf::ReadFloat() { return ReadRaw<float>(); }
double ByteBuf::ReadDouble() { return ReadRaw<double>(); }

std::uint32_t ByteBuf::ReadSize(std::size_t minElementSize) {
    const auto count = ReadRaw<std::uint32_t>();
    // Dividing avoids an overflowing product: with 10 bytes left and elements of at least 4, a
    // count of 2 passes and 3 is refused. A minimum of 0 turns the check off.
    if (minElementSize > 0 && count > Remaining() / minElementSize) {
        throw Framework::FormatException("Table data holds a count of " + std::to_string(count) +
                                         " that the bytes left cannot hold.");
    }
    return count;
}

std::string ByteBuf::ReadString() {
    const std::uint32_t length = ReadSize(1);
    const std::uint8_t* at = Take(length);
    // The length is explicit, so zero bytes inside the text are kept.
    return std::string(reinterpret_cast<const char*>(at), length);
}

}  // namespace Tables
