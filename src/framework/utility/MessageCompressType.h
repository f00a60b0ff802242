#pragma once

#include <cstdint>

namespace Framework {

// How a message's body is compressed. Only Deflate (raw DEFLATE) has a
// decoder here: Utility::Buffer::DecompressData.
enum class MessageCompressType : std::int32_t {
    None = 0,
    Deflate = 1,
    Zlib = 2,
};

}  // namespace Framework
