#pragma once

#include "framework/base/Completion.h"
#include "framework/io/BinaryReader.h"
#include "net/channel/IPackage.h"

namespace Framework::Net {

// The asynchronous decoder; DecodeSync returns the package at once (the
// connections and worker threads call it).
class IDecoderAsyncHandler {
public:
    virtual ~IDecoderAsyncHandler() = default;
    virtual Task<IPackage*> Decode(IO::BinaryReader& reader) = 0;
    virtual IPackage* DecodeSync(IO::BinaryReader& reader) = 0;
};

}  // namespace Framework::Net
