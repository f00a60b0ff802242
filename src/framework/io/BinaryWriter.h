#pragma once

#include <cstdint>
#include <ostream>

namespace Framework::IO {

// Writes bytes to a stream it does not own; a stream that refuses a byte
// raises std::ios_base::failure.
class BinaryWriter {
public:
    explicit BinaryWriter(std::ostream& stream) : mStream(&stream) {}

    void Write(std::uint8_t value);

    std::ostream& BaseStream() const noexcept { return *mStream; }

private:
    std::ostream* mStream;
};

}  // namespace Framework::IO
