#pragma once

#include <cstdint>
#include <istream>

namespace Framework::IO {

// Reads bytes from a stream it does not own. A read past the end raises
// EndOfStreamException; a stream that fails otherwise raises
// std::ios_base::failure.
class BinaryReader {
public:
    explicit BinaryReader(std::istream& stream) : mStream(&stream) {}

    std::uint8_t ReadByte();

    std::istream& BaseStream() const noexcept { return *mStream; }

private:
    std::istream* mStream;
};

}  // namespace Framework::IO
