#include "framework/io/BinaryReader.h"

#include "framework/io/EndOfStreamException.h"

#include <ios>

namespace Framework::IO {

std::uint8_t BinaryReader::ReadByte() {
    const auto value = mStream->get();
    if (value == std::istream::traits_type::eof()) {
        if (mStream->bad()) throw std::ios_base::failure("The stream failed while reading.");
        throw EndOfStreamException();
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace Framework::IO
