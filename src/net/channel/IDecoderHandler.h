#pragma once

#include "framework/io/BinaryReader.h"
#include "net/channel/IPackage.h"

namespace Framework::Net {

// Reads one whole package that starts at the reader's position 0.
class IDecoderHandler {
public:
    virtual ~IDecoderHandler() = default;
    virtual IPackage* Decode(IO::BinaryReader& reader) = 0;
};

}  // namespace Framework::Net
