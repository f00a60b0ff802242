#pragma once

#include "framework/base/Completion.h"
#include "framework/io/BinaryWriter.h"
#include "net/channel/IPackage.h"

namespace Framework::Net {

// The asynchronous encoder: Encode completes once the package is written;
// EncodeSync writes it at once (the channels' worker threads call it).
class IEncodeAsyncHandler {
public:
    virtual ~IEncodeAsyncHandler() = default;
    virtual Task<void> Encode(IPackage* package, IO::BinaryWriter& writer) = 0;
    virtual void EncodeSync(IPackage* package, IO::BinaryWriter& writer) = 0;
};

}  // namespace Framework::Net
