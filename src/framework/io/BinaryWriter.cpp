#include "framework/io/BinaryWriter.h"

#include <ios>

namespace Framework::IO {

void BinaryWriter::Write(std::uint8_t value) {
    if (!mStream->put(static_cast<char>(value))) throw std::ios_base::failure("The stream refused a byte.");
}

}  // namespace Framework::IO
