/*
 * Sends bytes to the MemoryStream when there is one, and otherwise to the standard stream.
 */
#include "framework/io/BinaryWriter.h"

#include <ios>

namespace Framework::IO {

void BinaryWriter::Write(std::span<const std::uint8_t> bytes) {
    if (mMemory) {
        mMemory->WriteBytes(bytes.data(), bytes.size());
        return;
    }
    WriteToStream(bytes.data(), bytes.size());
}

void BinaryWriter::WriteToStream(const std::uint8_t* bytes, std::size_t count) {
    // The stream tests false once failbit or badbit is set, even by an earlier operation.
    if (!mStream->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count)))
        throw std::ios_base::failure("The stream refused a byte.");
}

}  // namespace Framework::IO
