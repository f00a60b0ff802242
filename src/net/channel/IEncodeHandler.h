#pragma once

#include "framework/io/BinaryWriter.h"
#include "net/channel/IPackage.h"

namespace Framework::Net {

// Writes one whole package from the writer's position 0.
class IEncodeHandler {
public:
    virtual ~IEncodeHandler() = default;
    virtual void Encode(IPackage* package, IO::BinaryWriter& writer) = 0;
};

}  // namespace Framework::Net
