// Raw DEFLATE input and big-endian reads over bytes from outside: inflation
// must end in bytes or none within the cap, reads in a value or the
// end-of-stream error.
#include "framework/io/EndOfStreamException.h"
#include "framework/utility/Buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Framework::Utility::Buffer;
    static const bool capped = [] {
        Buffer::SetMaxDecompressedSize(std::size_t{1} << 20);
        return true;
    }();
    (void)capped;

    const auto inflated = Buffer::DecompressData(std::span(data, size));
    if (inflated && inflated->size() > Buffer::MaxDecompressedSize()) std::abort();

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Framework::IO::BinaryReader reader(in);
    std::size_t read = 0;
    try {
        while (read <= size) {
            Buffer::ReadUInt32(reader);
            read += 4;
            Buffer::ReadUInt16(reader);
            read += 2;
            Buffer::ReadByte(reader);
            read += 1;
        }
        std::abort();  // more bytes read than there were
    } catch (const Framework::IO::EndOfStreamException&) {
    }
    return 0;
}
