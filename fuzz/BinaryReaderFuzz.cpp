// Random bytes read through a BinaryReader over a MemoryStream view, by a
// random sequence of reads: each read gives a value that matches the bytes,
// or the end-of-stream error with the position unchanged.
#include "framework/io/BinaryReader.h"
#include "framework/io/EndOfStreamException.h"
#include "framework/io/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the reads; the rest is the stream.
    const std::uint8_t plan = data[0];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    Framework::IO::MemoryStream stream(bytes);
    Framework::IO::BinaryReader reader(stream);
    for (int step = 0; step < 4096; ++step) {
        const auto position = static_cast<std::size_t>(stream.Position());
        const int kind = (plan >> (step % 8) | step) % 5;
        const std::size_t width = kind == 0 ? 1 : kind == 1 ? 2 : kind == 2 ? 4 : kind == 3 ? 8 : 3;
        try {
            std::uint64_t value = 0;
            switch (kind) {
            case 0: value = reader.ReadByte(); break;
            case 1: value = reader.ReadUInt16(); break;
            case 2: value = reader.ReadUInt32(); break;
            case 3: value = reader.ReadUInt64(); break;
            default: {
                const auto got = reader.ReadBytes(width);
                if (got.size() > width || got.size() > bytes.size() - position) std::abort();
                if (got.empty()) return 0;
                continue;
            }
            }
            if (position + width > bytes.size()) std::abort();
            for (std::size_t i = 0; i < width; ++i) {
                if (static_cast<std::uint8_t>(value >> (8 * i)) != bytes[position + i]) std::abort();
            }
        } catch (const Framework::IO::EndOfStreamException&) {
            if (position + width <= bytes.size() || static_cast<std::size_t>(stream.Position()) != position) std::abort();
            if (kind == 0) return 0;
        }
    }
    return 0;
}
