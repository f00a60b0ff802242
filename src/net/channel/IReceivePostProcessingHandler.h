#pragma once

#include "net/channel/IPackage.h"

namespace Framework::Net {

class INetChannel;

// Sees every decoded package; false drops it, and the package then belongs
// to the handler.
class IReceivePostProcessingHandler {
public:
    virtual ~IReceivePostProcessingHandler() = default;
    virtual bool PostProcessing(INetChannel* channel, IPackage* package) = 0;
};

}  // namespace Framework::Net
