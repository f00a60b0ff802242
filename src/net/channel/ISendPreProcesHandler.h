#pragma once

#include "net/channel/IPackage.h"

#include <any>

namespace Framework::Net {

class INetChannel;

// Turns a message object into the package to send; none sends nothing.
class ISendPreProcesHandler {
public:
    virtual ~ISendPreProcesHandler() = default;
    virtual IPackage* Proces(INetChannel* channel, const std::any& message) = 0;
};

}  // namespace Framework::Net
