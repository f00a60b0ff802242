#pragma once

#include "framework/io/BinaryWriter.h"
#include "net/buffer/StreamBuffer.h"

#include <any>

namespace Framework::Net {

// Joins a connection to the channel's codecs.
class ISerializer {
public:
    virtual ~ISerializer() = default;
    // One package from the buffer's unread bytes, or none.
    virtual std::any Decode(StreamBuffer& buffer) = 0;
    // False when the message gives nothing to send.
    virtual bool Encode(IO::BinaryWriter& writer, const std::any& message) = 0;
};

}  // namespace Framework::Net
